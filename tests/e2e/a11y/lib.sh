# SPDX-License-Identifier: MIT
# Shared by the accessibility scripts here, on top of the end-to-end tests' own lib.sh: each
# script runs in a D-Bus session of its own with at-spi2-core's accessibility bus, as a desktop
# with a screen reader has them, and asks the bus with reader.py what a reader gets.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

a11y_reader=$(dirname "${BASH_SOURCE[0]}")/reader.py
a11y_bus_pid=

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

# a11y_reader COMMAND ARGS...: runs reader.py (the system's Python, which has pyatspi).
a11y_reader() {
    /usr/bin/python3 "$a11y_reader" "$@"
}
