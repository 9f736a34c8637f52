# SPDX-License-Identifier: MIT
# Shared by the accessibility scripts here, on top of the end-to-end tests' own lib.sh: each
# script runs in a D-Bus session of its own with at-spi2-core's accessibility bus, as a desktop
# with a screen reader has them, and asks the bus with reader.py what a reader gets, or runs
# Orca itself and reads what it speaks (a11y_start_orca, a11y_step).
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

a11y_reader=$(dirname "${BASH_SOURCE[0]}")/reader.py
a11y_bus_pid=
a11y_helpers=() # started by a11y_start_orca, stopped on exit

# a11y_init PREFIX WORKDIR: e2e_init, run inside a session bus of its own (the script starts
# again under dbus-run-session), the accessibility bus started and marked as used by a screen
# reader, as Orca marks it. Xvfb is started too.
a11y_init() {
    if [[ -z ${KIVO_A11Y_SESSION:-} ]]; then
        KIVO_A11Y_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
    fi
    e2e_init "$@"
    trap a11y_stop EXIT
    e2e_start_xvfb 1280x720
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$E2E_WORK/bus.log" 2>&1 &
    a11y_bus_pid=$!
    local deadline=$(($(e2e_now_ms) + 10000))
    until a11y_bus_owned; do
        (($(e2e_now_ms) < deadline)) || { echo "no accessibility bus:" >&2; cat "$E2E_WORK/bus.log" >&2; exit 1; }
        sleep 0.05
    done
    a11y_set_screen_reader_enabled
}

# a11y_bus_owned: whether the launcher started above has its name on the session bus yet. Asked
# by that name before, the session bus would start a launcher of its own, whose bus is no child
# of ours.
a11y_bus_owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}

a11y_set_screen_reader_enabled() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set string:org.a11y.Status \
        string:ScreenReaderEnabled variant:boolean:true >/dev/null
}

# a11y_bus_daemon: the pid of the accessibility bus's own dbus-daemon.
a11y_bus_daemon() {
    pgrep -P "$a11y_bus_pid" dbus-daemon
}

a11y_stop() {
    local pid
    for pid in "${a11y_helpers[@]}"; do
        # What script runs first, so that it ends by itself rather than by a hang-up.
        kill $(pgrep -P "$pid") "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    a11y_helpers=()
    e2e_unmount_hung_fs
    if [[ -n $a11y_bus_pid ]]; then
        local daemon
        daemon=$(a11y_bus_daemon || true)
        [[ -z $daemon ]] || kill -CONT "$daemon" 2>/dev/null || true
        kill "$a11y_bus_pid" 2>/dev/null || true
        wait "$a11y_bus_pid" 2>/dev/null || true
        a11y_bus_pid=
    fi
    e2e_stop_xvfb
}

# a11y_dialog_fixture: an installed tree in $prefix whose kivo.dat holds $speech and the picture
# a.bmp of $pictures, a folder that also holds b.jpg.
a11y_dialog_fixture() {
    prefix=$E2E_WORK/prefix
    e2e_copy_prefix "$prefix"
    pictures=$E2E_WORK/pictures
    mkdir -p "$pictures"
    convert -size 40x30 xc:'#FF0000' "$pictures/a.bmp"
    convert -size 40x30 xc:'#0000FF' "$pictures/b.jpg"
    speech="今日もいい日"
    e2e_write_settings "$prefix/lib/kivo/kivo.dat" "$speech" "$pictures/a.bmp"
}

# a11y_reader COMMAND ARGS...: runs reader.py (the system's Python, which has pyatspi).
a11y_reader() {
    /usr/bin/python3 "$a11y_reader" "$@"
}

# a11y_start_orca: Orca with its default settings, its debug log (E2E_WORK/orca.log) as the
# transcript of what it speaks, through a speech-dispatcher of the test's own whose dummy module
# speaks nothing aloud; metacity gives the windows the focus. Waits until Orca has said that it
# is on. Needs a11y_init first. Orca runs once for a user: while another one runs (another
# test's, the user's own), it waits for it a minute, then skips the test (77).
a11y_start_orca() {
    if ! e2e_wait_until 60000 eval '! pgrep -u "$(id -u)" -x orca >/dev/null'; then
        echo "skipped: another Orca runs for this user"
        exit 77
    fi
    export HOME=$E2E_WORK/home XDG_CONFIG_HOME=$E2E_WORK/home/.config
    export XDG_RUNTIME_DIR=$E2E_WORK/run GSETTINGS_BACKEND=memory
    mkdir -p "$HOME" "$E2E_WORK/speechd" "$E2E_WORK/orca"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    metacity >"$E2E_WORK/metacity.log" 2>&1 &
    a11y_helpers+=($!)
    # Through libao's null driver: the machine may have no sound device, and the dummy module
    # does not start without one.
    printf '%s\n' 'AddModule "dummy" "sd_dummy" ""' 'DefaultModule dummy' \
        'AudioOutputMethod "libao"' >"$E2E_WORK/speechd/speechd.conf"
    echo default_driver=null >"$HOME/.libao"
    # On the default socket in XDG_RUNTIME_DIR, where Orca's client looks.
    speech-dispatcher --run-single --timeout 0 --config-dir "$E2E_WORK/speechd" \
        >"$E2E_WORK/speechd.log" 2>&1 &
    a11y_helpers+=($!)
    # Else Orca's client would start one of its own, with the system's modules.
    if ! e2e_wait_until 10000 test -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock"; then
        echo "speech-dispatcher did not start:" >&2
        cat "$E2E_WORK/speechd.log" >&2
        exit 1
    fi
    # Orca buffers its debug file unless it is a terminal: written to script's terminal, each
    # line reaches orca.log at once.
    script --quiet --flush --command \
        "exec orca --user-prefs '$E2E_WORK/orca' --debug-file /dev/stdout" \
        "$E2E_WORK/orca.log" </dev/null >/dev/null 2>&1 &
    a11y_helpers+=($!)
    if ! e2e_wait_until 30000 a11y_orca_said_on ||
        ! grep -aq 'SPEECH: Using speech server factory: speechdispatcherfactory' "$E2E_WORK/orca.log"; then
        echo "Orca did not start:" >&2
        tail -20 "$E2E_WORK/orca.log" >&2
        exit 1
    fi
}

a11y_orca_said_on() {
    grep -aq "SPEECH OUTPUT: 'Screen reader on.'" "$E2E_WORK/orca.log" 2>/dev/null
}

# a11y_spoken [FROM]: what Orca has spoken, one utterance or character a line, from log line
# FROM on (default 1); not the keys it echoes, which end in a space.
a11y_spoken() {
    tail -n +"${1:-1}" "$E2E_WORK/orca.log" |
        sed -n -e "s/^[0-9:.]* - SPEECH OUTPUT: '\(.*\)'\[\{0,1\}{.*\r\$/\1/p" \
            -e "s/^[0-9:.]* - SPEECH OUTPUT: '\(.*[^ ]\)' {.*\r\$/\1/p"
}

a11y_log_lines() {
    grep -ac '' "$E2E_WORK/orca.log"
}

# a11y_step NAME UNTIL KEYS...: presses KEYS (xdotool names) one after another and waits until
# Orca has spoken UNTIL (a fixed string; when empty, anything) and then kept quiet for 700 ms,
# 10 s at most; what it spoke goes to E2E_WORK/said-NAME.txt and into the test's output.
a11y_step() {
    local name=$1 until=$2 from size quiet_since now start deadline
    shift 2
    from=$(($(a11y_log_lines) + 1))
    (($# == 0)) || xdotool key --delay 150 "$@"
    start=$(e2e_now_ms)
    deadline=$((start + 10000))
    size=-1
    while now=$(e2e_now_ms) && ((now < deadline)); do
        if [[ $(stat -c %s "$E2E_WORK/orca.log") != "$size" ]]; then
            size=$(stat -c %s "$E2E_WORK/orca.log")
            quiet_since=$now
        elif ((now - quiet_since >= 700)) && a11y_spoken "$from" | grep -F -- "$until" >/dev/null; then
            break
        fi
        sleep 0.05
    done
    a11y_spoken "$from" >"$E2E_WORK/said-$name.txt"
    echo "# $name ($*, $((now - start)) ms): $(paste -sd '|' "$E2E_WORK/said-$name.txt")"
}

# a11y_said NAME PHRASE...: whether every PHRASE (a fixed string) is in what step NAME spoke.
a11y_said() {
    local file=$E2E_WORK/said-$1.txt phrase
    shift
    for phrase in "$@"; do
        grep -qF -- "$phrase" "$file" || return 1
    done
}

# a11y_said_line NAME ERE: whether step NAME spoke an utterance that matches ERE whole.
a11y_said_line() {
    grep -qxE -- "$2" "$E2E_WORK/said-$1.txt"
}

# a11y_not_said NAME PHRASE: whether step NAME spoke nothing with PHRASE in it.
a11y_not_said() {
    ! grep -qF -- "$2" "$E2E_WORK/said-$1.txt"
}
