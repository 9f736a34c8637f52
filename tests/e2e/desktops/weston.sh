# SPDX-License-Identifier: MIT
# The installed programs as Wayland clients of weston, with its panel along the top: the greeting
# and the preview cover the panel, the dialog asks for one fixed size, and the about box comes in
# front of it with the keyboard. Keys and clicks reach weston through its x11 backend.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../wayland/lib.sh"
e2e_init "$@"
e2e_copy_prefix "$E2E_WORK/prefix"
folder=$(cd "$E2E_WORK/prefix/lib/kivo" && pwd -P)
# The X server a little larger than weston's window: weston follows the pointer only once it has
# entered its window, from outside.
e2e_start_xvfb 1300x820
wayland_start_weston x11 1280x800
xdotool mousemove --sync 1290 810
sleep 0.2
xdotool mousemove --sync 1000 600
panel_drawn() {
    weston_shot "$E2E_WORK/desktop.png" &&
        (($(e2e_count_not "$E2E_WORK/desktop.png" 980x32+300+0 000000) > 1000))
}
desktops_until 10000 panel_drawn || { echo "weston drew no panel" >&2; exit 1; }

e2e_write_settings "$folder/kivo.dat" "" ""
log=$E2E_WORK/greeting.log
start=$(e2e_now_ms)
wayland_start_client "$log" timeout -k 2 10 "$folder/kivo"
sleep 1
weston_shot "$E2E_WORK/greeting.png"
E2E_EXIT=0
wait "$WAYLAND_CLIENT_PID" || E2E_EXIT=$?
E2E_ELAPSED_MS=$(($(e2e_now_ms) - start))
e2e_check_ended_on_time "greeting"
e2e_check "greeting: asks for full screen" grep -qE 'xdg_toplevel@[0-9]+\.set_fullscreen\(' "$log"
weston_check_black_strip "greeting" "$E2E_WORK/greeting.png"

rm -f "$folder/kivo.dat"
log=$E2E_WORK/kivoset.log
wayland_start_kivoset "$E2E_WORK/prefix" "$log" || exit 1
sleep 0.3
weston_shot "$E2E_WORK/dialog.png"
min=$(grep -oP 'xdg_toplevel@[0-9]+\.set_min_size\(\K[0-9]+, [0-9]+' "$log" | head -n 1)
max=$(grep -oP 'xdg_toplevel@[0-9]+\.set_max_size\(\K[0-9]+, [0-9]+' "$log" | head -n 1)
e2e_check "dialog: fixed size (minimum $min = maximum $max)" test -n "$min" -a "$min" = "$max"

# The dialog's place, from its navy path label (240,1440 twips: 16,96 px below the menu bar of
# 18 px); the menu Help lies at 60,9.
label=$(e2e_bbox "$E2E_WORK/dialog.png" 1280x768+0+32 000080 3%)
if [[ -n $label ]]; then
    read -r left top _ _ <<<"$label"
    xdotool mousemove --sync $((left - 16 + 60)) $((top - 96 - 18 + 9))
    sleep 0.2
    xdotool click 1
    sleep 0.3
    xdotool key Down Return
    about_shown() {
        weston_shot "$E2E_WORK/about.png" &&
            (($(e2e_count "$E2E_WORK/about.png" 1280x800+0+0 0000C0 8%) > 100))
    }
    e2e_check "about box: its pixels show, in front of the dialog" desktops_until 5000 about_shown
    # The focus is on the icon: Tab to Ｏ　Ｋ, Space presses it, if the about box has the keyboard.
    xdotool key Tab space
    about_gone() {
        weston_shot "$E2E_WORK/about-closed.png" &&
            (($(e2e_count "$E2E_WORK/about-closed.png" 1280x800+0+0 0000C0 8%) == 0))
    }
    e2e_check "about box: it has the keyboard, and Ｏ　Ｋ closes it" desktops_until 5000 about_gone
else
    e2e_check "dialog: its navy path label shows" false
fi

# Back in the dialog: Text1, Dir1, File1, Drive1, then Command1.
xdotool type x
xdotool key Tab Tab Tab Tab space
sleep 0.4
weston_shot "$E2E_WORK/preview.png"
e2e_check "preview: asks for full screen" \
    test "$(grep -cE 'xdg_toplevel@[0-9]+\.set_fullscreen\(' "$log")" -ge 1
weston_check_black_strip "preview" "$E2E_WORK/preview.png"
banner=$(e2e_count "$E2E_WORK/preview.png" 289x105+495+347 FFFFFF 10%)
e2e_check "preview: the banner shows in the middle ($banner white pixels)" test "$banner" -gt 500
kivoset_wait_end 5000
e2e_check "preview: the program ends (exit $KIVOSET_EXIT)" test "$KIVOSET_EXIT" -eq 0

wayland_stop_weston
e2e_finish
