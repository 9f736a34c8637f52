# SPDX-License-Identifier: MIT
# The installed programs as X11 clients of weston's Xwayland, as where qt6-wayland is missing:
# the greeting covers weston's panel, the dialog keeps its size, and the about box comes in front
# of it with the focus. (weston gives the dialog no focus back once the about box has closed, so
# the preview is left to weston.sh.)
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../wayland/lib.sh"
e2e_init "$@"
e2e_copy_prefix "$E2E_WORK/prefix"
folder=$(cd "$E2E_WORK/prefix/lib/kivo" && pwd -P)
e2e_start_xvfb 1280x800
wayland_start_weston x11 1280x800 xwayland
# From here on the programs, xdotool and xprop talk to Xwayland.
export DISPLAY=$WAYLAND_XDISPLAY QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
# The first X client starts Xwayland, which takes a moment.
xwayland_up() {
    xprop -root >/dev/null
}
desktops_until 10000 xwayland_up || { echo "Xwayland did not start" >&2; exit 1; }

e2e_write_settings "$folder/kivo.dat" "" ""
start=$(e2e_now_ms)
timeout -k 2 10 "$folder/kivo" >"$E2E_WORK/greeting.log" 2>&1 &
pid=$!
: >"$E2E_WORK/greeting.props"
if window=$(e2e_wait_window 2500 --name '^Form1$'); then
    # Once weston has made it full screen and shows it over its panel.
    greeting_placed() {
        desktops_window_props "$window" "$E2E_WORK/greeting.props" &&
            grep -q '_NET_WM_STATE_FULLSCREEN' "$E2E_WORK/greeting.props" &&
            grep -qzE 'WIDTH=1280.HEIGHT=800' "$E2E_WORK/greeting.props"
    }
    greeting_covers() {
        weston_shot "$E2E_WORK/greeting.png" &&
            (($(e2e_count_not "$E2E_WORK/greeting.png" 980x32+300+0 000000) == 0))
    }
    desktops_until 2500 greeting_placed || true
    desktops_until 2500 greeting_covers || true
fi
E2E_EXIT=0
wait "$pid" || E2E_EXIT=$?
E2E_ELAPSED_MS=$(($(e2e_now_ms) - start))
e2e_check_ended_on_time "greeting"
e2e_check "greeting: at 0,0, 1280x800" \
    grep -qzE 'X=0.Y=0.WIDTH=1280.HEIGHT=800' "$E2E_WORK/greeting.props"
e2e_check "greeting: full screen" \
    grep -q '^_NET_WM_STATE(ATOM) = .*_NET_WM_STATE_FULLSCREEN' "$E2E_WORK/greeting.props"
weston_check_black_strip "greeting" "$E2E_WORK/greeting.png"

rm -f "$folder/kivo.dat"
kivoset_start "$E2E_WORK/prefix" "$E2E_WORK"
desktops_window_props "$KIVOSET_WINDOW" "$E2E_WORK/dialog.props"
e2e_check "dialog: fixed size (minimum = maximum)" \
    grep -qzE 'minimum size: 336 by 348.[^\n]*maximum size: 336 by 348' "$E2E_WORK/dialog.props"
xdotool mousemove --window "$KIVOSET_WINDOW" 60 9
sleep 0.2
xdotool click 1
# Xwayland keeps no root window image to watch: the menu's window it is.
e2e_check "dialog: Help opens its menu" e2e_wait_until 3000 kivoset_menu_window
xdotool key Down Return
if e2e_wait_window 3000 --name '^Version\.\.\.$' >/dev/null; then
    about_shown() {
        weston_shot "$E2E_WORK/about.png" &&
            desktops_about_visible "$E2E_WORK/about.png" 1280x768+0+32
    }
    e2e_check "about box: its pixels show, in front of the dialog" desktops_until 3000 about_shown
    xdotool key Tab space
    e2e_check "about box: it has the focus, and Ｏ　Ｋ closes it" \
        desktops_until 3000 kivoset_gone '^Version\.\.\.$'
else
    e2e_check "about box: a window titled Version... appeared" false
fi

desktops_stop_kivoset
wayland_stop_weston
e2e_finish
