# SPDX-License-Identifier: MIT
# The installed kivoset with the saved picture on a file system that never answers (a share gone
# away): the dialog shows within 1 s with the path and an empty preview, and Ctrl+X and
# "キャンセル" still end the program at once, also once the picture was picked again. "更　新"
# shows the preview, which waits for the picture without holding the program up, and the
# program then ends on time, leaving no process behind.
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

# "更　新" while the dialog's own read of the saved picture hangs: the preview waits for the
# picture without holding the program's thread, which answers the window manager at once (as
# it would answer a key or repaint), shows at the picture's deadline, and ends 3 s after the
# press. The program then leaves no process behind, though the preview wants the same file.
# Last: a program left behind would be stuck until the file system goes.
e2e_write_settings "$folder/kivo.dat" "Hello" "$E2E_WORK/share/preview.jpg"
kivoset_start "$prefix" "$E2E_WORK"
sleep 0.3
# Text1, Dir1, File1, Drive1, then Command1.
xdotool key Tab Tab Tab Tab space
pressed=$(e2e_now_ms)
for at in 300 1000 1600; do
    while (($(e2e_now_ms) - pressed < at)); do
        sleep 0.01
    done
    answer=$(e2e_wm_ping "$KIVOSET_WINDOW")
    e2e_check "$at ms after the press, the program answers at once (after $answer ms)" \
        e2e_at_most "$answer" 250
done
# Its first frame: "Hello" in blue near the bottom edge.
until import -window root "$E2E_WORK/preview.png" &&
    (($(e2e_count "$E2E_WORK/preview.png" 1280x90+0+630 0000FF 20%) > 50)) ||
    (($(e2e_now_ms) - pressed > 4000)); do
    sleep 0.02
done
shown=$(($(e2e_now_ms) - pressed))
e2e_check "the preview shows at the picture's deadline, 1.9-3 s after the press (was $shown ms)" \
    test "$shown" -ge 1900 -a "$shown" -le 3000
e2e_check_pixels "$E2E_WORK/preview.png" "the preview without its picture" 0 "10,10=000000"
while kill -0 "$KIVOSET_PID" 2>/dev/null && (($(e2e_now_ms) - pressed < 5000)); do
    sleep 0.02
done
ended=$(($(e2e_now_ms) - pressed))
if kill -0 "$KIVOSET_PID" 2>/dev/null; then
    e2e_check "the program is gone after its preview's end (still there after $ended ms)" false
    # The reads fail with the file system, which lets the process go.
    e2e_unmount_hung_fs
    wait "$KIVOSET_PID" 2>/dev/null || true
else
    KIVOSET_EXIT=0
    wait "$KIVOSET_PID" || KIVOSET_EXIT=$?
    e2e_check "the program ends 3 s after the press, and is gone (exit $KIVOSET_EXIT after $ended ms)" \
        test "$KIVOSET_EXIT" -eq 0 -a "$ended" -ge 2900 -a "$ended" -le 4500
fi

e2e_finish
