# SPDX-License-Identifier: MIT
# kivoset as a Wayland client of weston, with its panel along the top: the dialog asks for one
# fixed size, the about box and the save error box come in front of it with the keyboard, and
# its title bar, the program's own, has a close button and no maximise button. Keys and clicks reach
# weston through its x11 backend. That the greeting and the preview cover weston's panel is
# checked in ../wayland/ (kivo_greeting.sh, kivoset_preview.sh).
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

rm -f "$folder/kivo.dat"
log=$E2E_WORK/kivoset.log
wayland_start_kivoset "$E2E_WORK/prefix" "$log" || exit 1
dialog_shown() {
    weston_shot "$E2E_WORK/dialog.png" &&
        [[ -n $(e2e_bbox "$E2E_WORK/dialog.png" 1280x768+0+32 000080 3%) ]]
}
desktops_until 3000 dialog_shown || true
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
    # The menu's white face under Help, where the dialog shows its own grey.
    menu_shown() {
        weston_shot "$E2E_WORK/menu.png" && (($(e2e_count "$E2E_WORK/menu.png" \
            100x16+$((left - 16 + 62))+$((top - 96 + 3)) FFFFFF 3%) > 800))
    }
    e2e_check "Help opens its menu" desktops_until 3000 menu_shown
    xdotool key Down Return
    about_shown() {
        weston_shot "$E2E_WORK/about.png" &&
            desktops_about_visible "$E2E_WORK/about.png" 1280x768+0+32
    }
    e2e_check "about box: its pixels show, in front of the dialog" desktops_until 5000 about_shown
    # The focus is on the icon: Tab to Ｏ　Ｋ, Space presses it, if the about box has the keyboard.
    xdotool key Tab space
    about_gone() {
        weston_shot "$E2E_WORK/about-closed.png" &&
            (($(e2e_count "$E2E_WORK/about-closed.png" 1280x800+0+0 0000C0 8%) == 0))
    }
    e2e_check "about box: it has the keyboard, and Ｏ　Ｋ closes it" desktops_until 5000 about_gone

    # A folder in place of kivo.dat: the save fails. The box's icon is the only red on screen.
    mkdir "$folder/kivo.dat"
    xdotool key ctrl+s
    red_pixels() {
        weston_shot "$E2E_WORK/$1.png" && e2e_count "$E2E_WORK/$1.png" 1280x768+0+32 E00000 15%
    }
    error_shown() {
        (($(red_pixels error) > 50))
    }
    error_gone() {
        (($(red_pixels error-closed) == 0))
    }
    e2e_check "save error box: it shows, in front of the dialog" desktops_until 5000 error_shown
    xdotool key Return
    e2e_check "save error box: it has the keyboard, and OK closes it" desktops_until 5000 error_gone
    rmdir "$folder/kivo.dat"

    # The title bar is the program's own, 30 px above the menu bar. Qt's own has a maximise
    # button 40 px from the right edge, and maximising the fixed dialog ended the program with a
    # protocol error.
    bar_y=$((top - 96 - 18 - 15))
    right=$((left - 16 + 336))
    xdotool mousemove --sync $((right - 40)) $bar_y
    sleep 0.2
    xdotool click 1
    sleep 0.5
    e2e_check "title bar: no maximise button (the program still runs)" kill -0 "$KIVOSET_PID"
    e2e_check "title bar: nothing asked to maximise or minimise the dialog" \
        test -z "$(grep -E 'xdg_toplevel@[0-9]+\.set_(maximized|minimized)\(' "$log")"
    # Its one button, at the right end, closes the dialog, which ends the program.
    xdotool mousemove --sync $((right - 16)) $bar_y
    sleep 0.2
    xdotool click 1
    kivoset_wait_end 3000
    e2e_check "title bar: its close button ends the program (exit $KIVOSET_EXIT)" \
        test "$KIVOSET_EXIT" -eq 0
else
    e2e_check "dialog: its navy path label shows" false
fi

desktops_stop_kivoset
wayland_stop_weston
e2e_finish
