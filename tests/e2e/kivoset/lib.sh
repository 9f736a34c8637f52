# SPDX-License-Identifier: MIT
# Shared by the kivoset scripts here, on top of the end-to-end tests' own lib.sh.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

# kivoset_reachable_prefix: a copy of the installed prefix in a folder of its own (removed on
# exit) that every user can reach, so that as root the programs can run as nobody. Sets
# KIVOSET_OWNER (that folder), KIVOSET_PREFIX (the copy in it) and KIVOSET_USER (nobody when
# root, else empty).
kivoset_reachable_prefix() {
    KIVOSET_OWNER=$(mktemp -d)
    # shellcheck disable=SC2064 # the folder as it is now
    trap "rm -rf '$KIVOSET_OWNER'; e2e_stop_xvfb" EXIT
    chmod 755 "$KIVOSET_OWNER"
    KIVOSET_PREFIX=$KIVOSET_OWNER/prefix
    e2e_copy_prefix "$KIVOSET_PREFIX"
    KIVOSET_USER=
    (($(id -u) != 0)) || KIVOSET_USER=nobody
}

# kivoset_holdfs_prefix: a copy of the installed prefix on holdfs.py, a file system without
# unnamed temporary files (FUSE, as many network shares) whose writes wait while the file
# HOLDFS_GATE exists; HOLDFS_GATE.held is made once one waits. Call after
# e2e_own_mount_namespace, as it mounts. Sets KIVOSET_PREFIX, HOLDFS_GATE and HOLDFS_PID
# (umount the prefix's parent, then wait for it).
kivoset_holdfs_prefix() {
    local backing=$E2E_WORK/backing share=$E2E_WORK/share deadline
    HOLDFS_GATE=$E2E_WORK/hold-writes
    mkdir "$backing" "$share"
    e2e_copy_prefix "$backing/prefix"
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/holdfs.py" "$backing" "$share" \
        "$HOLDFS_GATE" >"$E2E_WORK/holdfs.log" 2>&1 &
    HOLDFS_PID=$!
    deadline=$(($(e2e_now_ms) + 5000))
    until mountpoint -q "$share"; do
        if (($(e2e_now_ms) > deadline)); then
            echo "holdfs did not mount:" >&2
            cat "$E2E_WORK/holdfs.log" >&2
            exit 1
        fi
        sleep 0.05
    done
    KIVOSET_PREFIX=$share/prefix
}

# kivoset_start PREFIX FOLDER [USER]: starts PREFIX's bin/kivoset in the working folder FOLDER,
# as USER if given, and waits for its dialog, which then gets the keyboard (there is no window
# manager to give it). Sets KIVOSET_PID and KIVOSET_WINDOW; the program's output goes to
# E2E_WORK/kivoset.log. A program still running after 20 s is killed (exit 124). Sets
# KIVOSET_SHOWN_MS: from the start until the dialog was mapped.
kivoset_start() {
    local program=$1/bin/kivoset folder=$2 user=${3:-} start
    start=$(e2e_now_ms)
    local run=(timeout -k 2 20 "$program")
    [[ -z $user ]] || run=(runuser -u "$user" -- "${run[@]}")
    # env -C changes folder with chdir alone: the shell's cd would stat a folder that never
    # answers, and hang there.
    env -C "$folder" "${run[@]}" >"$E2E_WORK/kivoset.log" 2>&1 &
    KIVOSET_PID=$!
    if ! KIVOSET_WINDOW=$(e2e_wait_window 5000 --name '^Kivo\.\.\.Set$'); then
        echo "no settings dialog appeared:" >&2
        cat "$E2E_WORK/kivoset.log" >&2
        exit 1
    fi
    KIVOSET_SHOWN_MS=$(($(e2e_now_ms) - start))
    xdotool windowfocus --sync "$KIVOSET_WINDOW"
}

# kivoset_ordinary_start PREFIX: starts PREFIX's kivoset with a short line and a small picture
# of an ordinary folder saved, and ends it with Ctrl+X. Sets KIVOSET_ORDINARY_MS to its
# KIVOSET_SHOWN_MS and KIVOSET_ORDINARY_END_MS to its KIVOSET_ENDED_AFTER_MS: what a start and
# an end take under this run's load, for those that must not wait for anything to be measured
# against. Slower by a second is far above how much two of them under one load differ, and far
# below what a wait for a read that never answers or a deadline of seconds costs.
kivoset_ordinary_start() {
    local folder
    folder=$(cd "$1/lib/kivo" && pwd -P)
    convert -size 64x48 xc:'#00FF00' "$E2E_WORK/ordinary.bmp"
    e2e_write_settings "$folder/kivo.dat" "Hello" "$E2E_WORK/ordinary.bmp"
    kivoset_start "$1" "$E2E_WORK"
    KIVOSET_ORDINARY_MS=$KIVOSET_SHOWN_MS
    xdotool key ctrl+x
    kivoset_wait_end 3000
    KIVOSET_ORDINARY_END_MS=$KIVOSET_ENDED_AFTER_MS
    rm -f "$folder/kivo.dat" "$E2E_WORK/ordinary.bmp"
}

# kivoset_wait_end_at_once: kivoset_wait_end with a second more than an ordinary end took
# (kivoset_ordinary_start).
kivoset_wait_end_at_once() {
    kivoset_wait_end $((KIVOSET_ORDINARY_END_MS + 1000))
}

# kivoset_check_shown_at_once DESCRIPTION: checks that the last kivoset_start's dialog was on
# screen at most a second after an ordinary start's (kivoset_ordinary_start).
kivoset_check_shown_at_once() {
    e2e_check "$1 (after $KIVOSET_SHOWN_MS ms; an ordinary start: $KIVOSET_ORDINARY_MS ms)" \
        test "$KIVOSET_SHOWN_MS" -le $((KIVOSET_ORDINARY_MS + 1000))
}

# kivoset_wait_end TIMEOUT_MS: waits for the program of kivoset_start to end. Sets KIVOSET_EXIT
# (its exit code; 125 when it was still running at the timeout, and it is then stopped) and
# KIVOSET_ENDED_AFTER_MS (from the call until it ended).
kivoset_wait_end() {
    local start deadline
    start=$(e2e_now_ms)
    deadline=$((start + $1))
    while kill -0 "$KIVOSET_PID" 2>/dev/null && (($(e2e_now_ms) < deadline)); do
        sleep 0.02
    done
    KIVOSET_ENDED_AFTER_MS=$(($(e2e_now_ms) - start))
    if kill -0 "$KIVOSET_PID" 2>/dev/null; then
        kill "$KIVOSET_PID"
        wait "$KIVOSET_PID" 2>/dev/null || true
        KIVOSET_EXIT=125
        return
    fi
    KIVOSET_EXIT=0
    wait "$KIVOSET_PID" || KIVOSET_EXIT=$?
}

# kivoset_shot_when SHOT PROBE...: e2e_shot_when for the program of kivoset_start, 5 s at most.
kivoset_shot_when() {
    e2e_shot_when "$1" "$KIVOSET_PID" 5000 "${@:2}"
}

# kivoset_visible TITLE_REGEX: whether a visible window with that title exists.
kivoset_visible() {
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1
}

# kivoset_gone TITLE_REGEX: whether no visible window has that title.
kivoset_gone() {
    ! kivoset_visible "$1"
}

# kivoset_file_is FILE EXPECTED: whether FILE holds exactly the bytes of the printf format
# EXPECTED (so "\r\n" stands for CR LF).
kivoset_file_is() {
    local expected=$E2E_WORK/expected.dat
    # shellcheck disable=SC2059
    printf "$2" >"$expected"
    cmp -s "$1" "$expected"
}

# kivoset_answer_error_box WHAT: an "エラー" box must appear within 3 s; it is screenshot into
# E2E_WORK/WHAT-box.png, answered with Return and must then be gone.
kivoset_answer_error_box() {
    local what=$1 box
    if box=$(e2e_wait_window 3000 --name '^エラー$'); then
        import -window root "$E2E_WORK/$what-box.png"
        xdotool windowfocus --sync "$box"
        xdotool key Return
        e2e_check "$what: one error box, closed by OK" e2e_wait_until 3000 kivoset_gone '^エラー$'
    else
        e2e_check "$what: an error box titled エラー appeared" false
    fi
}

# kivoset_choose_unready_drive WHILE: from the speech box, chooses the drive list's second entry,
# a volume that does not answer: the dialog must go on WHILE its folder is awaited, show no error
# box before the 3 s deadline and one after it (screenshot E2E_WORK/not-ready.png), closed by OK.
# Sets KIVOSET_DRIVE_NAME, the drive list's text area, for checks that follow.
kivoset_choose_unready_drive() {
    local chosen early box
    chosen=$(e2e_now_ms)
    xdotool key Tab Tab Tab Down
    # Drive1, 240,1920 twips (16,128 px) below the menu bar, 153 px wide: the longer name drawn
    # past the root's "/" shows the new drive chosen.
    KIVOSET_DRIVE_NAME="60x12+40+$(($(kivoset_menu_bar) + 132))"
    e2e_check "the dialog goes on $1" \
        e2e_shows "$KIVOSET_PID" 2000 "$KIVOSET_DRIVE_NAME:000000:96:10"
    early=$(($(e2e_now_ms) - chosen))
    # Seen before the 3 s deadline (from the key on) could have passed, or the check says nothing.
    e2e_check "no error box before the deadline (${early} ms after the key)" \
        test "$early" -lt 3000 -a -z "$(xdotool search --onlyvisible --name '^エラー$' 2>/dev/null)"
    if box=$(e2e_wait_window 8000 --name '^エラー$'); then
        import -window root "$E2E_WORK/not-ready.png"
        xdotool windowfocus --sync "$box"
        xdotool key Return
        e2e_check "OK closes the error box" e2e_wait_until 3000 kivoset_gone '^エラー$'
    else
        e2e_check "an error box titled エラー appeared" false
    fi
    e2e_check "no second error box" kivoset_gone '^エラー$'
}

# kivoset_menu_bar: the height of the dialog's menu bar (its client area is 330 px high).
kivoset_menu_bar() {
    echo $(($(xdotool getwindowgeometry --shell "$KIVOSET_WINDOW" | grep -oP 'HEIGHT=\K\d+') - 330))
}

# kivoset_text_selected: Ctrl+A in the dialog's text box (not empty), then waits (3 s at most)
# for its selection to show. The program handles its input in order, so it has then handled
# every key sent before: what a key left alone can be checked without guessing a delay.
kivoset_text_selected() {
    xdotool key ctrl+a
    # Text1: 240,480 twips (16,32 px), 313 x 33 px below the menu bar; the selection's blue.
    e2e_shows "$KIVOSET_PID" 3000 "305x25+20+$(($(kivoset_menu_bar) + 36)):308CC6:24:200"
}

# kivoset_menu_window: the program's open pop-up menu, if one is mapped.
kivoset_menu_window() {
    local window
    for window in $(xdotool search --onlyvisible --classname '^kivoset$' 2>/dev/null); do
        if xprop -id "$window" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _POPUP_MENU; then
            echo "$window"
            return 0
        fi
    done
    return 1
}

# kivoset_open_menu X Y: clicks the dialog's menu bar at X,Y and waits (3 s at most) until the
# menu is mapped and its items are drawn, so that the keys that follow go to it.
kivoset_open_menu() {
    xdotool mousemove --window "$KIVOSET_WINDOW" "$1" "$2" click 1
    e2e_wait_until 3000 kivoset_menu_window >/dev/null || return 1
    local WIDTH HEIGHT X Y SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$(kivoset_menu_window)")"
    # The items' dark text on the menu's light face.
    e2e_shows "$KIVOSET_PID" 3000 "${WIDTH}x${HEIGHT}+$X+$Y:000000:96:20"
}
