# SPDX-License-Identifier: MIT
# Shared by the Wayland scripts here, on top of the kivoset scripts' lib.sh (and so the end-to-end
# tests' own): a weston compositor of the script's own, which the programs reach as Wayland
# clients (QT_QPA_PLATFORM=wayland, no DISPLAY).
source "$(dirname "${BASH_SOURCE[0]}")/../kivoset/lib.sh"

wayland_weston_pid=
wayland_runtime=

# wayland_start_weston BACKEND WIDTHxHEIGHT [xwayland]: starts weston with its headless or x11
# backend (x11
# draws into a window on the X server of e2e_start_xvfb and takes that server's keyboard) and
# waits for its socket. XDG_RUNTIME_DIR is a private folder of its own, short enough for a socket
# path. The pixman renderer gives screenshots pixels (headless renders nothing by default), and
# --debug lets weston-screenshooter take them. No animations: a screenshot shows each window as
# it is, not faded or zoomed in. With xwayland, weston also runs an X server for X11 clients, and
# WAYLAND_XDISPLAY names it.
wayland_start_weston() {
    local backend=$1 size=$2
    wayland_runtime=$(mktemp -d /tmp/kivo-wayland.XXXXXX)
    trap 'wayland_stop_weston; e2e_stop_xvfb' EXIT
    printf '%s\n' '[core]' "xwayland=$([[ ${3:-} == xwayland ]] && echo true || echo false)" \
        '[shell]' startup-animation=none animation=none close-animation=none \
        focus-animation=none >"$E2E_WORK/weston.ini"
    XDG_RUNTIME_DIR=$wayland_runtime weston --backend="$backend-backend.so" --socket=wayland-e2e \
        --width="${size%x*}" --height="${size#*x}" --use-pixman --debug --idle-time=0 \
        --config="$E2E_WORK/weston.ini" >"$E2E_WORK/weston.log" 2>&1 &
    wayland_weston_pid=$!
    local deadline=$(($(e2e_now_ms) + 10000))
    until [[ -S $wayland_runtime/wayland-e2e ]]; do
        if (($(e2e_now_ms) > deadline)) || ! kill -0 "$wayland_weston_pid" 2>/dev/null; then
            echo "weston did not start:" >&2
            cat "$E2E_WORK/weston.log" >&2
            exit 1
        fi
        sleep 0.02
    done
    export XDG_RUNTIME_DIR=$wayland_runtime WAYLAND_DISPLAY=wayland-e2e QT_QPA_PLATFORM=wayland
    [[ ${3:-} == xwayland ]] || return 0
    # weston starts Xwayland when the first X client connects to the display it announces.
    until WAYLAND_XDISPLAY=$(grep -oP 'xserver listening on display \K:[0-9]+' \
        "$E2E_WORK/weston.log"); do
        if (($(e2e_now_ms) > deadline)); then
            echo "weston runs no X server:" >&2
            cat "$E2E_WORK/weston.log" >&2
            exit 1
        fi
        sleep 0.02
    done
    export WAYLAND_XDISPLAY
}

wayland_stop_weston() {
    if [[ -n $wayland_weston_pid ]]; then
        kill "$wayland_weston_pid" 2>/dev/null || true
        wait "$wayland_weston_pid" 2>/dev/null || true
        wayland_weston_pid=
    fi
    [[ -z $wayland_runtime ]] || rm -rf "$wayland_runtime"
    wayland_runtime=
}

# wayland_start_client LOG COMMAND...: starts COMMAND in the background as a Wayland client only
# (no X display to fall back on), its output and its side of the Wayland protocol (WAYLAND_DEBUG)
# going to LOG. Sets WAYLAND_CLIENT_PID.
wayland_start_client() {
    local log=$1
    shift
    env -u DISPLAY WAYLAND_DEBUG=client "$@" >"$log" 2>&1 &
    WAYLAND_CLIENT_PID=$!
}

# wayland_wait_log TIMEOUT_MS LOG REGEX: waits until a line of LOG matches REGEX; fails if none
# did in time.
wayland_wait_log() {
    local deadline=$(($(e2e_now_ms) + $1))
    until grep -qE "$3" "$2" 2>/dev/null; do
        (($(e2e_now_ms) < deadline)) || return 1
        sleep 0.02
    done
}

# wayland_start_kivoset PREFIX LOG: starts the installed kivoset of PREFIX from the work folder as a
# Wayland client and waits until its dialog has the keyboard; fails, showing LOG, if it never does.
# Sets KIVOSET_PID.
wayland_start_kivoset() {
    local log=$2
    cd "$E2E_WORK" || return 1
    wayland_start_client "$log" timeout -k 2 20 "$1/bin/kivoset"
    KIVOSET_PID=$WAYLAND_CLIENT_PID
    if ! wayland_wait_log 10000 "$log" 'wl_keyboard@[0-9]+\.enter\('; then
        echo "the dialog never got the keyboard:" >&2
        cat "$log" >&2
        return 1
    fi
}

# wayland_screenshot SHOT: the compositor's whole output, as weston itself draws it, into SHOT.
wayland_screenshot() {
    local folder=$E2E_WORK/screenshooter
    rm -rf "$folder"
    mkdir -p "$folder"
    (cd "$folder" && weston-screenshooter) >"$E2E_WORK/screenshooter.log" 2>&1
    mv "$folder"/wayland-screenshot-*.png "$1"
}

# wayland_screenshot_when SHOT PID X,Y=RRGGBB: screenshots into SHOT until its pixel X,Y is the
# colour (a picture loading as late as it may) or PID has ended; fails if it never was.
wayland_screenshot_when() {
    local shot=$1 pid=$2 spot=$3
    local x=${spot%%,*} y=${spot#*,}
    y=${y%=*}
    while :; do
        wayland_screenshot "$shot"
        [[ $(e2e_pixel "$shot" "$x" "$y") != "${spot#*=}" ]] || return 0
        [[ $(ps -o stat= -p "$pid" || echo gone) != [Zg]* ]] || return 1
    done
}
