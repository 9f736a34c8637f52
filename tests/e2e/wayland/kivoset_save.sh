# SPDX-License-Identifier: MIT
# The installed kivoset as a Wayland client: the dialog opens with its saved values, takes typing
# and Ctrl+S from weston's keyboard, writes kivo.dat and ends at once.
#
# The keys come through weston's x11 backend: weston's headless backend creates no wl_seat, so no
# client there ever has a keyboard; Debian's weston ships neither the test module that adds one
# (weston's own test suite builds it) nor the virtual-keyboard protocol that wtype speaks. Under the
# x11 backend weston reads the keyboard of its X server, where xdotool's XTEST presses the keys,
# and hands them to kivoset as wl_keyboard events like those of a real keyboard.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb 1280x720
wayland_start_weston x11 1280x720

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"
folder=$(cd "$prefix/lib/kivo" && pwd -P)
convert -size 64x48 xc:'#00FF00' "$folder/pic.bmp"
e2e_write_settings "$folder/kivo.dat" "Wayland 台詞" "pic.bmp"

log=$E2E_WORK/kivoset.log
wayland_start_kivoset "$prefix" "$log" || exit 1
e2e_check "the dialog's window is titled Kivo...Set" \
    grep -qE 'xdg_toplevel@[0-9]+\.set_title\("Kivo\.\.\.Set"\)' "$log"
shot=$E2E_WORK/dialog.png
# The path label (313 x 17 px of navy around the path, which covers less than half) and the
# preview's green picture, which comes once decoded.
dialog_shows() {
    wayland_screenshot "$shot" &&
        (($(e2e_count "$shot" 1280x720+0+0 000080 5%) >= 2500)) &&
        (($(e2e_count "$shot" 1280x720+0+0 00FF00 5%) >= 15000))
}
e2e_wait_until 5000 dialog_shows || true
navy=$(e2e_count "$shot" 1280x720+0+0 000080 5%)
e2e_check "the dialog shows the path label ($navy navy pixels)" test "$navy" -ge 2500
green=$(e2e_count "$shot" 1280x720+0+0 00FF00 5%)
e2e_check "the dialog shows the picture ($green green pixels)" test "$green" -ge 15000

xdotool key End
xdotool type ' wl'
xdotool key ctrl+s
kivoset_wait_end 3000
e2e_check "Ctrl+S ends the program (exit $KIVOSET_EXIT after $KIVOSET_ENDED_AFTER_MS ms)" \
    test "$KIVOSET_EXIT" -eq 0 -a "$KIVOSET_ENDED_AFTER_MS" -lt 2000
e2e_check "kivo.dat holds the typed line and the joined path" \
    kivoset_file_is "$folder/kivo.dat" "Wayland 台詞 wl\r\n$folder/pic.bmp\r\n"

e2e_finish
