# SPDX-License-Identifier: MIT
# Shared by the end-to-end test scripts, which source it. ctest runs each script as
#   bash SCRIPT PREFIX WORKDIR
# with PREFIX the installed programs (bin/ and lib/kivo/) and WORKDIR a folder of its own that
# the script may wipe. Each script starts its own X server, so scripts can run in parallel.
# Checks never stop a script; e2e_finish reports them and gives its exit status.
set -euo pipefail

e2e_passed=0
e2e_failed=0
e2e_xvfb_pid=
e2e_hung_fs_pid=

# e2e_init PREFIX WORKDIR: sets E2E_PREFIX and an empty E2E_WORK; stops the X server on exit.
e2e_init() {
    (($# == 2)) || { echo "usage: $0 PREFIX WORKDIR" >&2; exit 2; }
    E2E_PREFIX=$(cd "$1" && pwd)
    E2E_WORK=$2
    rm -rf "$E2E_WORK"
    mkdir -p "$E2E_WORK"
    E2E_WORK=$(cd "$E2E_WORK" && pwd)
    trap 'e2e_stop_xvfb; e2e_unmount_hung_fs' EXIT
}

# e2e_own_mounts "$@": runs the calling script again in a mount namespace of its own, so the
# file systems it mounts are seen by it and its programs alone and go with them. Call it first.
# Exits 77 (skipped) without root, /dev/fuse, unshare or python3-fusepy, which hung_fs.py needs.
e2e_own_mounts() {
    [[ -z ${E2E_OWN_MOUNTS:-} ]] || return 0
    if ((EUID != 0)) || [[ ! -c /dev/fuse ]] || ! command -v unshare >/dev/null ||
        ! /usr/bin/python3 -c 'import fusepy' 2>/dev/null; then
        echo "skipped: needs root, /dev/fuse, unshare and python3-fusepy"
        exit 77
    fi
    exec unshare --mount --propagation private env E2E_OWN_MOUNTS=1 bash "$0" "$@"
}

# e2e_mount_hung_fs DIR [reads|listing]: mounts at DIR (made if missing; a full path) hung_fs.py,
# a file system that never answers (with "reads", one whose files' reads alone never return; with
# "listing", one whose folder opens but whose entries never come), and waits
# until it is mounted; unmounted on exit. Needs e2e_own_mounts.
e2e_mount_hung_fs() {
    mkdir -p "$1"
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/hung_fs.py" "$@" 2>"$E2E_WORK/hung_fs.log" &
    e2e_hung_fs_pid=$!
    e2e_hung_fs_dir=$1
    local deadline=$(($(e2e_now_ms) + 10000))
    until grep -q " $1 " /proc/self/mountinfo; do
        if (($(e2e_now_ms) > deadline)) || ! kill -0 "$e2e_hung_fs_pid" 2>/dev/null; then
            echo "the hung file system did not mount:" >&2
            cat "$E2E_WORK/hung_fs.log" >&2
            exit 1
        fi
        sleep 0.05
    done
}

# e2e_init_with_hung_reads PREFIX WORKDIR: e2e_init in a mount namespace of the script's own,
# with an X server (1280x720) and at E2E_WORK/share a file system whose reads never return.
e2e_init_with_hung_reads() {
    e2e_own_mounts "$@"
    e2e_init "$@"
    e2e_start_xvfb 1280x720
    e2e_mount_hung_fs "$E2E_WORK/share" reads
}

# Killing the file system fails the reads that still wait, so nothing outlives the test.
e2e_unmount_hung_fs() {
    if [[ -n $e2e_hung_fs_pid ]]; then
        kill -9 "$e2e_hung_fs_pid" 2>/dev/null || true
        wait "$e2e_hung_fs_pid" 2>/dev/null || true
        umount -l "$e2e_hung_fs_dir" 2>/dev/null || true
        e2e_hung_fs_pid=
    fi
}

# e2e_waits_on_disk PID: whether a thread of the process PID, or of a child of it, waits on a
# file system without being able to go on (state D), as a read of e2e_mount_hung_fs's file does.
e2e_waits_on_disk() {
    local pid task
    for pid in "$1" $(pgrep -P "$1"); do
        for task in /proc/"$pid"/task/*; do
            grep -qs '^State:.D' "$task/status" && return 0
        done
    done
    return 1
}

# e2e_check_left_behind DESCRIPTION PREFIX: once the programs of PREFIX have ended, at most one
# process runs their executables still: a read that never returns, in a child process left
# behind, stuck in the kernel.
e2e_check_left_behind() {
    e2e_check "$1: nothing of it is left but the read that never returns ($(
        pgrep -d, -f "^$2/" || true))" test "$(pgrep -c -f "^$2/")" -le 1
}

# e2e_start_xvfb [WIDTHxHEIGHT]: starts Xvfb on a free display (default 1280x720, depth 24, no
# window manager) and points DISPLAY, and Qt, at it.
e2e_start_xvfb() {
    local size=${1:-1280x720}
    local displayfd=$E2E_WORK/xvfb-display
    : >"$displayfd"
    # Xvfb writes its display number to fd 3 once it accepts clients. Without -noreset it
    # resets when its last client leaves, and a program started in that moment cannot connect.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$displayfd" \
        2>"$E2E_WORK/xvfb.log" &
    e2e_xvfb_pid=$!
    local deadline=$(($(e2e_now_ms) + 10000))
    until grep -q '^[0-9]' "$displayfd"; do
        if (($(e2e_now_ms) > deadline)) || ! kill -0 "$e2e_xvfb_pid" 2>/dev/null; then
            echo "Xvfb did not start:" >&2
            cat "$E2E_WORK/xvfb.log" >&2
            exit 1
        fi
        sleep 0.02
    done
    DISPLAY=:$(<"$displayfd")
    export DISPLAY QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY XDG_CURRENT_DESKTOP
}

e2e_stop_xvfb() {
    if [[ -n $e2e_xvfb_pid ]]; then
        kill "$e2e_xvfb_pid" 2>/dev/null || true
        wait "$e2e_xvfb_pid" 2>/dev/null || true
        e2e_xvfb_pid=
    fi
}

# Milliseconds since the epoch.
e2e_now_ms() {
    date +%s%3N
}

# e2e_copy_prefix DEST: a copy of the installed prefix at DEST (its program folder is
# DEST/lib/kivo), so a test's kivo.dat never meets another test's.
e2e_copy_prefix() {
    mkdir -p "$1"
    cp -a "$E2E_PREFIX/." "$1/"
}

# e2e_write_settings FILE SPEECH PICTURE: kivo.dat as the settings program writes it. SPEECH
# and PICTURE are taken as bytes, so they may hold any encoding.
e2e_write_settings() {
    printf '%s\r\n%s\r\n' "$2" "$3" >"$1"
}

# e2e_wait_window TIMEOUT_MS XDOTOOL_SEARCH_ARGS...: prints the first visible window that
# `xdotool search` finds, polling until the timeout; fails if none appeared.
e2e_wait_window() {
    local deadline=$(($(e2e_now_ms) + $1)) found
    shift
    while :; do
        found=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n 1) || true
        if [[ -n $found ]]; then
            echo "$found"
            return 0
        fi
        (($(e2e_now_ms) < deadline)) || return 1
        sleep 0.02
    done
}

# e2e_run_greeting SHOT COMMAND...: runs COMMAND (a program showing the display screen),
# screenshots the root window into SHOT about one second after the start (and at least a
# moment after its window is visible), and waits for the program to end. Sets E2E_EXIT and
# E2E_ELAPSED_MS (start to end). Beside SHOT: the program's output (SHOT without .png, .log)
# and the window's geometry and properties while it was up (.window; empty if no window named
# Form1 appeared). A program still running after 10 s is killed (exit 124).
e2e_run_greeting() {
    local shot=$1
    shift
    local start
    E2E_SHOWN_MS=
    start=$(e2e_now_ms)
    timeout -k 2 10 "$@" >"${shot%.png}.log" 2>&1 &
    local pid=$!
    local shot_at=$((start + 1000)) window
    : >"${shot%.png}.window"
    if window=$(e2e_wait_window 2500 --name '^Form1$'); then
        local mapped_at
        mapped_at=$(e2e_now_ms)
        ((mapped_at + 200 <= shot_at)) || shot_at=$((mapped_at + 200))
        { xdotool getwindowgeometry --shell "$window" && xprop -id "$window"; } \
            >"${shot%.png}.window" 2>&1 || true
    fi
    local wait_ms=$((shot_at - $(e2e_now_ms)))
    ((wait_ms <= 0)) || sleep "$(printf '%d.%03d' $((wait_ms / 1000)) $((wait_ms % 1000)))"
    import -window root "$shot"
    E2E_EXIT=0
    wait "$pid" || E2E_EXIT=$?
    E2E_ELAPSED_MS=$(($(e2e_now_ms) - start))
}

# e2e_screenwatch ARGS...: the build's screen watcher (tests/e2e/screenwatch.cpp says what it
# takes and prints): regions of the X screen sampled every few milliseconds, each change with the
# moments between which it came. A PROBE is WxH+X+Y:RRGGBB:TOLERANCE:LEAST, "!" before it for
# "fewer than LEAST".
e2e_screenwatch() {
    "${E2E_SCREENWATCH:?should name tests/e2e/screenwatch of the build}" "$@"
}

# e2e_wm_ping WINDOW: how many milliseconds the program of the X window WINDOW took to answer a
# window manager's ping (tests/e2e/wmping.cpp), "never" if it did not within 1 s.
e2e_wm_ping() {
    "${E2E_WMPING:?should name tests/e2e/wmping of the build}" "$1" 1000 || echo never
}

# e2e_at_most MS BOUND_MS: whether MS, a number of milliseconds or "never", is at most BOUND_MS.
e2e_at_most() {
    [[ $1 != never ]] && (($1 <= $2))
}

# e2e_wait_until TIMEOUT_MS COMMAND...: polls COMMAND until it succeeds; fails if it never did in
# time.
e2e_wait_until() {
    local deadline=$(($(e2e_now_ms) + $1))
    shift
    until "$@"; do
        (($(e2e_now_ms) < deadline)) || return 1
        sleep 0.02
    done
}

# e2e_shows PID TIMEOUT_MS PROBE...: waits while PID runs, TIMEOUT_MS at most, until every PROBE
# holds; fails if they never did.
e2e_shows() {
    local pid=$1 timeout_ms=$2 last
    shift 2
    last=$(e2e_screenwatch -p "$pid" -w "$timeout_ms" -f "$@" | e2e_changes /dev/stdin | tail -n 1)
    [[ -n $last && ${last##* } != *0* ]]
}

# e2e_shot_when SHOT PID TIMEOUT_MS PROBE...: SHOT is the screen as soon as every PROBE holds,
# waiting while PID runs, TIMEOUT_MS at most; fails, leaving no SHOT, if they never did.
e2e_shot_when() {
    local shot=$1 pid=$2 timeout_ms=$3
    shift 3
    rm -f "$shot" "${shot%.png}.ppm"
    e2e_screenwatch -p "$pid" -w "$timeout_ms" -f -o "${shot%.png}.ppm" "$@" \
        >"${shot%.png}.changes" || return 1
    [[ -s ${shot%.png}.ppm ]] || return 1
    convert "${shot%.png}.ppm" "$shot"
    rm -f "${shot%.png}.ppm"
}

# e2e_watch_greeting WATCH_ARGS... -- COMMAND...: runs COMMAND (a program showing the display
# screen) with e2e_screenwatch WATCH_ARGS watching it until it ends, the changes going to
# E2E_CHANGES; while it runs, the window's geometry and properties go to E2E_CHANGES with
# .window in place of .changes (empty if no window named Form1 appeared), its output to .log.
# Sets E2E_EXIT and E2E_ELAPSED_MS (start to end) as e2e_run_greeting does, and E2E_START_MS.
e2e_watch_greeting() {
    local watch=()
    while (($# > 0)) && [[ $1 != -- ]]; do
        watch+=("$1")
        shift
    done
    shift
    local base=${E2E_CHANGES%.changes} window
    E2E_SHOWN_MS=
    E2E_START_MS=$(e2e_now_ms)
    timeout -k 2 10 "$@" >"$base.log" 2>&1 &
    local pid=$!
    e2e_screenwatch -p "$pid" -w 12000 "${watch[@]}" >"$E2E_CHANGES" &
    local watcher=$!
    : >"$base.window"
    if window=$(e2e_wait_window 2500 --name '^Form1$'); then
        { xdotool getwindowgeometry --shell "$window" && xprop -id "$window"; } \
            >"$base.window" 2>&1 || true
    fi
    E2E_EXIT=0
    wait "$pid" || E2E_EXIT=$?
    E2E_ELAPSED_MS=$(($(e2e_now_ms) - E2E_START_MS))
    wait "$watcher" || echo "the screen watcher failed" >&2
}

# e2e_run_greeting_until SHOT PROBE... -- COMMAND...: runs COMMAND (a program showing the display
# screen) and waits, until it ends, for every PROBE to hold (a picture loading as late as it may);
# SHOT is the screen at the first moment they all held, and is missing if they never did. Then
# waits for the end. Sets E2E_EXIT, E2E_ELAPSED_MS and E2E_SHOWN_MS (start to the moment they
# held; empty if never); beside SHOT, as with e2e_run_greeting: .log, .window, and .changes.
e2e_run_greeting_until() {
    local shot=$1
    shift
    rm -f "$shot" "${shot%.png}.ppm"
    E2E_CHANGES=${shot%.png}.changes
    e2e_watch_greeting -f -o "${shot%.png}.ppm" "$@"
    E2E_SHOWN_MS=
    [[ -s ${shot%.png}.ppm ]] || return 0
    convert "${shot%.png}.ppm" "$shot"
    rm -f "${shot%.png}.ppm"
    e2e_seen "$E2E_CHANGES" '^1+$'
}

# e2e_seen CHANGES REGEX: sets E2E_SHOWN_MS to when the last e2e_watch_greeting first saw a state
# matching REGEX (the latest moment of that change, from E2E_START_MS); empty if never.
e2e_seen() {
    local seen
    seen=$(e2e_changes "$1" | awk -v want="$2" '$3 ~ want { print $2; exit }')
    E2E_SHOWN_MS=
    [[ -z $seen ]] || E2E_SHOWN_MS=$((seen - E2E_START_MS))
}

# e2e_check_shown DESCRIPTION: whether the last e2e_run_greeting_until saw what it waited for.
e2e_check_shown() {
    e2e_check "$1 (${E2E_SHOWN_MS:-never} ms after the start)" test -n "$E2E_SHOWN_MS"
}

# e2e_changes CHANGES: a screenwatch record as "EARLIEST LATEST STATE" lines, the states of its
# PROBEs joined into one word (e.g. 101); the final "end" line left out.
e2e_changes() {
    awk '$1 != "end" { state = ""; for (i = 3; i <= NF; ++i) state = state $i; print $1, $2, state }' "$1"
}

# e2e_check_turns DESCRIPTION CHANGES TURN...: checks that a screenwatch record, from the first
# change to the first TURN's state on, goes through the TURNs in order. A TURN is STATE:MS, the
# state lasting MS, or STATE:<MS, at most MS (for what starts when the window appears, after the
# program began to count), or STATE: for any time (the last). A time is known to within the
# sampling spans of the two changes around it, measured in this run, and may be off by up to
# 40 ms more: what comes on a program's timer, a loaded machine delivers late (on two CPUs under
# full load, by 20 ms at most); a rate a tenth off fails.
e2e_check_turns() {
    local description=$1 changes=$2
    shift 2
    local allowance=40 early=() late=() states=() a b state
    while read -r a b state; do
        early+=("$a") late+=("$b") states+=("$state")
    done < <(e2e_changes "$changes")
    local first=0 turn want bound ok=1 seen=""
    while ((first < ${#states[@]})) && [[ ${states[first]} != "${1%%:*}" ]]; do
        first=$((first + 1))
    done
    local i=$first
    for turn in "$@"; do
        want=${turn%%:*} bound=${turn#*:}
        if ((i >= ${#states[@]})) || [[ ${states[i]} != "$want" ]]; then
            seen+=" [${states[i]:-nothing} where $want was due]"
            ok=0
            break
        fi
        if [[ -n $bound ]]; then
            if ((i + 1 >= ${#states[@]})); then
                seen+=" [$want never ended]"
                ok=0
                break
            fi
            # The least and the most the state can have lasted.
            local least=$((early[i + 1] - late[i])) most=$((late[i + 1] - early[i]))
            seen+=" $want:$least-$most"
            if [[ $bound == '<'* ]]; then
                ((least <= ${bound#<} + allowance)) || ok=0
            else
                ((least <= bound + allowance && most >= bound - allowance)) || ok=0
            fi
        fi
        i=$((i + 1))
    done
    e2e_check "$description (ms each lasted:$seen)" test "$ok" -eq 1
}

# e2e_pixel IMAGE X Y: the pixel's colour as RRGGBB.
e2e_pixel() {
    convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6
}

# e2e_colour_near RRGGBB RRGGBB TOLERANCE: whether every channel differs by at most TOLERANCE
# (JPEG does not keep colours exact).
e2e_colour_near() {
    local a=$1 b=$2 tolerance=$3 shift diff
    for shift in 16 8 0; do
        diff=$((((16#$a >> shift) & 255) - ((16#$b >> shift) & 255)))
        ((diff <= tolerance && -diff <= tolerance)) || return 1
    done
}

# e2e_check_pixels IMAGE DESCRIPTION TOLERANCE "X,Y=RRGGBB"...: checks that each pixel is
# within TOLERANCE of its colour (0: exactly it).
e2e_check_pixels() {
    local image=$1 description=$2 tolerance=$3 spot x y want got
    shift 3
    for spot in "$@"; do
        x=${spot%%,*} y=${spot#*,} want=${spot#*=}
        y=${y%=*}
        got=$(e2e_pixel "$image" "$x" "$y")
        e2e_check "$description: pixel $x,$y is $want (was $got)" \
            e2e_colour_near "$got" "$want" "$tolerance"
    done
}

# e2e_mask IMAGE GEOMETRY RRGGBB FUZZ OUT: a white-on-black mask of the pixels within FUZZ
# (ImageMagick's colour distance, e.g. 10%) of the colour, in the region WxH+X+Y.
e2e_mask() {
    convert "$1" -crop "$2" +repage -fuzz "$4" -fill black +opaque "#$3" \
        -fill white -opaque "#$3" -colorspace gray "$5"
}

# e2e_count IMAGE GEOMETRY RRGGBB FUZZ: how many pixels of the region are near the colour.
e2e_count() {
    local mask=$E2E_WORK/mask.png
    e2e_mask "$@" "$mask"
    convert "$mask" -format '%[fx:round(mean*w*h)]' info:
}

# e2e_count_not IMAGE GEOMETRY RRGGBB: how many pixels of the region differ from the colour.
e2e_count_not() {
    convert "$1" -crop "$2" +repage -fill white +opaque "#$3" -fill black -opaque "#$3" \
        -colorspace gray -format '%[fx:round(mean*w*h)]' info:
}

# e2e_bbox IMAGE GEOMETRY RRGGBB FUZZ: the box around the pixels near the colour, in screen
# coordinates, as "LEFT TOP RIGHT BOTTOM" (inclusive); nothing when there are none.
e2e_bbox() {
    local mask=$E2E_WORK/mask.png region_x region_y trim w h x y
    e2e_mask "$@" "$mask"
    [[ $(convert "$mask" -format '%[fx:maxima]' info:) != 0 ]] || return 0
    region_x=${2#*+}
    region_y=${region_x#*+}
    region_x=${region_x%%+*}
    # A black border makes the trim find the white pixels even when they touch the edge.
    trim=$(convert "$mask" -bordercolor black -border 1 -format '%@' info:)
    read -r w h x y <<<"${trim//[x+]/ }"
    local left=$((region_x + x - 1)) top=$((region_y + y - 1))
    echo "$left $top $((left + w - 1)) $((top + h - 1))"
}

# e2e_check DESCRIPTION COMMAND...: runs COMMAND as a check and reports it.
e2e_check() {
    local description=$1
    shift
    if "$@"; then
        e2e_passed=$((e2e_passed + 1))
        echo "ok - $description"
    else
        e2e_failed=$((e2e_failed + 1))
        echo "not ok - $description"
    fi
}

# e2e_check_ended_on_time DESCRIPTION: exit code 0 3 s after the last greeting loaded: at least
# 2.9 s after its start (E2E_ELAPSED_MS) and, where it was seen (E2E_SHOWN_MS, from the start),
# at most 3350 ms after that: the end falls due 3000 ms after the load, which comes before
# anything shows, 100 ms later when the thread is busy; 250 ms for seeing it on a loaded
# machine. Where it was not watched, at most 5 s after the start.
e2e_check_ended_on_time() {
    e2e_check "$1: exit code 0 (was $E2E_EXIT)" test "$E2E_EXIT" -eq 0
    if [[ -n ${E2E_SHOWN_MS:-} ]]; then
        e2e_check "$1: ended 3 s after it loaded ($E2E_ELAPSED_MS ms after the start, $((E2E_ELAPSED_MS - E2E_SHOWN_MS)) ms after it was seen)" \
            test "$E2E_ELAPSED_MS" -ge 2900 -a $((E2E_ELAPSED_MS - E2E_SHOWN_MS)) -le 3350
    else
        e2e_check "$1: ended 2.9-5 s after start (was $E2E_ELAPSED_MS ms)" \
            test "$E2E_ELAPSED_MS" -ge 2900 -a "$E2E_ELAPSED_MS" -le 5000
    fi
}

# e2e_finish: prints the tally and exits non-zero if any check failed, keeping E2E_WORK (the
# screenshots, fixtures and logs) to look at; on success E2E_WORK goes.
e2e_finish() {
    echo "$e2e_passed passed, $e2e_failed failed"
    e2e_stop_xvfb
    e2e_unmount_hung_fs
    if ((e2e_failed > 0)); then
        echo "screenshots and logs kept in $E2E_WORK"
        exit 1
    fi
    rm -rf "$E2E_WORK"
    exit 0
}

# e2e_long_line_settings CASE FILE PICTURE: kivo.dat at FILE with a speech line no program may
# lay out or keep whole. CASE is one of
#   gigabyte_no_line_end  1 GiB with no line end at all (sparse, so it is made at once);
#   zero_width_spaces     10 MB of U+200B, which never fill a line, then PICTURE;
#   line_feeds            10 MiB of LF, an ordinary character in a line, then PICTURE.
e2e_long_line_settings() {
    local file=$2 picture=$3
    case $1 in
        gigabyte_no_line_end) rm -f "$file" && truncate -s 1G "$file" ;;
        zero_width_spaces)
            { yes $'\xe2\x80\x8b' | tr -d '\n' | head -c $((3 * 3495253)) || true
              printf '\r\n%s\r\n' "$picture"; } >"$file" ;;
        line_feeds)
            { head -c 10485760 /dev/zero | tr '\0' '\n'; printf '\r\n%s\r\n' "$picture"; } >"$file" ;;
        *) echo "e2e_long_line_settings: no case $1" >&2; return 2 ;;
    esac
}

# e2e_measure_start COMMAND...: starts COMMAND in the background under /usr/bin/time (killed
# after 10 s). Sets E2E_PID and E2E_STARTED_MS.
e2e_measure_start() {
    E2E_STARTED_MS=$(e2e_now_ms)
    /usr/bin/time -f '%M' -o "$E2E_WORK/peak-kb" timeout -k 2 10 "$@" \
        >>"$E2E_WORK/measured.log" 2>&1 &
    E2E_PID=$!
}

# e2e_measure_wait: waits for the command of e2e_measure_start. Sets E2E_EXIT, E2E_ELAPSED_MS
# (start to end) and E2E_PEAK_MB (its peak resident memory).
e2e_measure_wait() {
    E2E_EXIT=0
    wait "$E2E_PID" || E2E_EXIT=$?
    E2E_ELAPSED_MS=$(($(e2e_now_ms) - E2E_STARTED_MS))
    E2E_PEAK_MB=$(($(tail -n 1 "$E2E_WORK/peak-kb") / 1024))
}

# e2e_own_mount_namespace SCRIPT ARG...: from the top of a script that mounts file systems:
# runs SCRIPT with its ARGs again, once, in a mount namespace of its own, where its mounts stay
# unseen by anything else and go with it. Mounting needs root: without it the script is
# skipped (exit 77).
e2e_own_mount_namespace() {
    [[ -z ${KIVO_MOUNT_NAMESPACE:-} ]] || return 0
    if ((EUID != 0)); then
        echo "skipped: mounting a file system needs root"
        exit 77
    fi
    KIVO_MOUNT_NAMESPACE=1 exec unshare --mount --propagation private bash "$@"
}
