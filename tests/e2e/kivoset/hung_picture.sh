# SPDX-License-Identifier: MIT
# The installed kivoset with the saved picture on a file system that never answers (a share gone
# away): the dialog shows at once with the path and an empty preview, and Ctrl+X and
# "キャンセル" still end the program at once, also once the picture was picked again.
source "$(dirname "$0")/lib.sh"
e2e_init_with_hung_reads "$@"

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"
folder=$(cd "$prefix/lib/kivo" && pwd -P)

kivoset_ordinary_start "$prefix"

# start_dialog WAY PICTURE: starts kivoset with PICTURE saved, a file of the hung file system,
# and checks that its dialog shows at once while the picture's read hangs.
start_dialog() {
    e2e_write_settings "$folder/kivo.dat" "Hello" "$E2E_WORK/share/$2"
    kivoset_start "$prefix" "$E2E_WORK"
    kivoset_check_shown_at_once "$1: the dialog shows at once"
    e2e_check "$1: the picture's read is stuck in the file system" \
        e2e_wait_until 3000 e2e_waits_on_disk "$KIVOSET_PID"
}

start_dialog "Ctrl+X" ctrl-x.jpg
# Once the path label shows: the preview has had its chance to show something.
kivoset_shot_when "$E2E_WORK/dialog.png" 300x16+17+115:000080:25:1000 ||
    import -window root "$E2E_WORK/dialog.png"
# The preview (120,2400 twips, 2415 x 1935) stays empty: the dialog's own grey inside its border.
e2e_check "the path label is navy" \
    test "$(e2e_count "$E2E_WORK/dialog.png" 300x16+17+115 000080 10%)" -gt 1000
e2e_check "the preview is empty" \
    test "$(e2e_count_not "$E2E_WORK/dialog.png" 150x115+12+185 "$(e2e_pixel "$E2E_WORK/dialog.png" 80 240)")" -eq 0
xdotool key ctrl+x
kivoset_wait_end_at_once
e2e_check "Ctrl+X ends the program at once (exit $KIVOSET_EXIT after $KIVOSET_ENDED_AFTER_MS ms)" \
    test "$KIVOSET_EXIT" -eq 0

start_dialog "キャンセル" cancel.jpg
# "キャンセル": 2760,4440 twips, 1335 x 375, below the menu bar.
xdotool mousemove --window "$KIVOSET_WINDOW" 228 $(($(kivoset_menu_bar) + 308)) click 1
kivoset_wait_end_at_once
e2e_check "キャンセル ends the program at once (exit $KIVOSET_EXIT after $KIVOSET_ENDED_AFTER_MS ms)" \
    test "$KIVOSET_EXIT" -eq 0
e2e_check "nothing was saved" kivoset_file_is "$folder/kivo.dat" "Hello\r\n$E2E_WORK/share/cancel.jpg\r\n"

# In the file list of the hung file system: other.jpg, then the saved picture.jpg again, whose
# first read still hangs. A second read of it would wait where not even the end of the program
# can stop it.
e2e_write_settings "$folder/kivo.dat" "Hello" "$E2E_WORK/share/picture.jpg"
kivoset_start "$prefix" "$E2E_WORK/share"
# File1: 2640,2760 twips (176,184 px) below the menu bar; its rows, 14 px high, from 185 px.
menu_bar=$(kivoset_menu_bar)
row1=100x8+185+$((menu_bar + 187)) row2=100x8+185+$((menu_bar + 201))
e2e_check "the file list shows the share's names" \
    e2e_shows "$KIVOSET_PID" 3000 "$row1:000000:96:20" "$row2:000000:96:20"
xdotool key Tab Tab Down
e2e_check "Down picks other.jpg" e2e_shows "$KIVOSET_PID" 3000 "$row1:308CC6:24:300"
xdotool key Down
e2e_check "Down picks picture.jpg" \
    e2e_shows "$KIVOSET_PID" 3000 "!$row1:308CC6:24:300" "$row2:308CC6:24:300"
xdotool key ctrl+x
kivoset_wait_end_at_once
e2e_check "the saved picture picked again: Ctrl+X ends the program at once (exit $KIVOSET_EXIT after $KIVOSET_ENDED_AFTER_MS ms)" \
    test "$KIVOSET_EXIT" -eq 0

e2e_finish
