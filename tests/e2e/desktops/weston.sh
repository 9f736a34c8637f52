# SPDX-License-Identifier: MIT
# kivoset as a Wayland client of weston, with its panel along the top: the dialog asks for one
# fixed size, and the about box comes in front of it with the keyboard. Keys and clicks reach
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
else
    e2e_check "dialog: its navy path label shows" false
fi

desktops_stop_kivoset
wayland_stop_weston
e2e_finish
