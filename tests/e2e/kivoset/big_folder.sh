# SPDX-License-Identifier: MIT
# The installed kivoset started in a folder of 30,000 pictures: the dialog shows at once, the
# file list holds them all in order (Down then End selects the last name, a real picture), the preview
# shows it, and Ctrl+S saves its path.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb 1280x720

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"
program=$(cd "$prefix/lib/kivo" && pwd -P)
pictures=$E2E_WORK/pictures
mkdir "$pictures"
seq -f "$pictures/IMG_%05g.jpg" 0 29999 | xargs touch
touch "$pictures/zz.png" "$pictures/.zz.jpg"
# Last in caseless order, after the hidden and the unlisted name.
convert -size 64x48 xc:'#00FF00' "$pictures/Z.BMP"

kivoset_ordinary_start "$prefix"
kivoset_start "$prefix" "$pictures"
kivoset_check_shown_at_once "the dialog shows at once"
menu_bar=$(kivoset_menu_bar)
# File1 gets its names all at once; its first row, 2640,2760 twips (176,184 px) below the menu
# bar, shows one once they are there.
e2e_check "the file list shows the names" \
    e2e_shows "$KIVOSET_PID" 5000 "100x8+185+$((menu_bar + 187)):000000:96:20"
xdotool key Tab Tab Down End
shot=$E2E_WORK/dialog.png
preview=159x127+9+$((menu_bar + 161))
kivoset_shot_when "$shot" "$preview:00FF00:13:20000" || import -window root "$shot"
green=$(e2e_count "$shot" "$preview" 00FF00 5%)
e2e_check "End selects the last name, and the preview shows it ($green green pixels)" \
    test "$green" -ge 20000
xdotool key ctrl+s
kivoset_wait_end 3000
e2e_check "Ctrl+S ends the program (exit $KIVOSET_EXIT)" test "$KIVOSET_EXIT" -eq 0
e2e_check "the saved path is the last name's" \
    kivoset_file_is "$program/kivo.dat" "\r\n$pictures/Z.BMP\r\n"

e2e_finish
