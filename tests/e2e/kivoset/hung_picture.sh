# SPDX-License-Identifier: MIT
# The installed kivoset with the saved picture on a file system that never answers (a share gone
# away): the dialog shows within 1 s with the path and an empty preview, and Ctrl+X and
# "キャンセル" still end the program at once, also once the picture was picked again.
source "$(dirname "$0")/lib.sh"
e2e_init_with_hung_reads "$@"

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"
folder=$(cd "$prefix/lib/kivo" && pwd -P)

# start_dialog WAY PICTURE: starts kivoset with PICTURE saved, a file of the hung file system,
# and checks that its dialog shows within 1 s while the picture's read hangs.
start_dialog() {
    local start shown
    e2e_write_settings "$folder/kivo.dat" "Hello" "$E2E_WORK/share/$2"
    start=$(e2e_now_ms)
    kivoset_start "$prefix" "$E2E_WORK"
    shown=$(($(e2e_now_ms) - start))
    e2e_check "$1: the dialog shows within 1 s (after $shown ms)" test "$shown" -le 1000
    sleep 0.3
    e2e_check "$1: the picture's read is stuck in the file system" e2e_waits_on_disk "$KIVOSET_PID"
}

start_dialog "Ctrl+X" ctrl-x.jpg
import -window root "$E2E_WORK/dialog.png"
# The preview (120,2400 twips, 2415 x 1935) stays empty: the dialog's own grey inside its border.
e2e_check "the path label is navy" \
    test "$(e2e_count "$E2E_WORK/dialog.png" 300x16+17+115 000080 10%)" -gt 1000
e2e_check "the preview is empty" \
    test "$(e2e_count_not "$E2E_WORK/dialog.png" 150x115+12+185 "$(e2e_pixel "$E2E_WORK/dialog.png" 80 240)")" -eq 0
xdotool key ctrl+x
kivoset_wait_end 1000
e2e_check "Ctrl+X ends the program at once (exit $KIVOSET_EXIT after $KIVOSET_ENDED_AFTER_MS ms)" \
    test "$KIVOSET_EXIT" -eq 0

start_dialog "キャンセル" cancel.jpg
# "キャンセル": 2760,4440 twips, 1335 x 375, below the menu bar.
menu_bar=$(($(xdotool getwindowgeometry --shell "$KIVOSET_WINDOW" | grep -oP 'HEIGHT=\K\d+') - 330))
xdotool mousemove --window "$KIVOSET_WINDOW" 228 $((menu_bar + 308)) click 1
kivoset_wait_end 1000
e2e_check "キャンセル ends the program at once (exit $KIVOSET_EXIT after $KIVOSET_ENDED_AFTER_MS ms)" \
    test "$KIVOSET_EXIT" -eq 0
e2e_check "nothing was saved" kivoset_file_is "$folder/kivo.dat" "Hello\r\n$E2E_WORK/share/cancel.jpg\r\n"

# In the file list of the hung file system: other.jpg, then the saved picture.jpg again, whose
# first read still hangs. A second read of it would wait where not even the end of the program
# can stop it.
e2e_write_settings "$folder/kivo.dat" "Hello" "$E2E_WORK/share/picture.jpg"
kivoset_start "$prefix" "$E2E_WORK/share"
sleep 0.3
xdotool key Tab Tab
sleep 0.2
xdotool key Down
sleep 0.3
xdotool key Down
sleep 0.3
xdotool key ctrl+x
kivoset_wait_end 1000
e2e_check "the saved picture picked again: Ctrl+X ends the program at once (exit $KIVOSET_EXIT after $KIVOSET_ENDED_AFTER_MS ms)" \
    test "$KIVOSET_EXIT" -eq 0

e2e_finish
