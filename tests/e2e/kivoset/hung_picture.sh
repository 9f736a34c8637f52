# SPDX-License-Identifier: MIT
# The installed kivoset with the saved picture on a file system that never answers (a share gone
# away): the dialog shows at once with the path and an empty preview, and Ctrl+X and
# "キャンセル" still end the program at once, also once the picture was picked again or another
# reader holds its page. "更　新" shows the preview, which waits for the picture without
# holding the program up, and the program then ends on time, leaving no process behind.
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

# Where another reader holds the picture's page already, the preview's read waits behind it
# where not even the end of its process can take it away: the program is gone all the same.
e2e_check "another reader holds the page of held.jpg" e2e_hold_page "$E2E_WORK/share/held.jpg"
start_dialog "キャンセル behind another reader" held.jpg
xdotool mousemove --window "$KIVOSET_WINDOW" 228 $(($(kivoset_menu_bar) + 308)) click 1
kivoset_wait_end_at_once
e2e_check "キャンセル behind another reader ends the program at once (exit $KIVOSET_EXIT after $KIVOSET_ENDED_AFTER_MS ms)" \
    test "$KIVOSET_EXIT" -eq 0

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
# The focused list's selection is navy.
e2e_check "Down picks other.jpg" e2e_shows "$KIVOSET_PID" 3000 "$row1:000080:24:300"
xdotool key Down
e2e_check "Down picks picture.jpg" \
    e2e_shows "$KIVOSET_PID" 3000 "!$row1:000080:24:300" "$row2:000080:24:300"
xdotool key ctrl+x
kivoset_wait_end_at_once
e2e_check "the saved picture picked again: Ctrl+X ends the program at once (exit $KIVOSET_EXIT after $KIVOSET_ENDED_AFTER_MS ms)" \
    test "$KIVOSET_EXIT" -eq 0

# "更　新" while the dialog's own read of the saved picture hangs: the preview waits for the
# picture without holding the program's thread, which answers the window manager at once (as
# it would answer a key or repaint), shows at the picture's deadline, and ends 3 s after the
# press. The program then leaves no process behind, though the preview wants the same file.
# Last: a program left behind would be stuck until the file system goes.
e2e_write_settings "$folder/kivo.dat" "Hello" "$E2E_WORK/share/preview.jpg"
kivoset_start "$prefix" "$E2E_WORK"
e2e_check "the dialog's read of the picture is stuck in the file system" \
    e2e_wait_until 3000 e2e_waits_on_disk "$KIVOSET_PID"
# Text1, Dir1, File1, Drive1, then Command1.
xdotool key Tab Tab Tab Tab space
pressed=$(e2e_now_ms)
# Its first frame: "Hello" in blue near the bottom edge; the screen goes to preview.ppm then.
e2e_screenwatch -p "$KIVOSET_PID" -w 8000 -o "$E2E_WORK/preview.ppm" \
    1280x90+0+630:0000FF:51:50 >"$E2E_WORK/preview.changes" &
watcher=$!
for at in 300 1000 1600; do
    while (($(e2e_now_ms) - pressed < at)); do
        sleep 0.01
    done
    answer=$(e2e_wm_ping "$KIVOSET_WINDOW")
    e2e_check "$at ms after the press, the program answers at once (after $answer ms)" \
        e2e_at_most "$answer" 250
done
while kill -0 "$KIVOSET_PID" 2>/dev/null && (($(e2e_now_ms) - pressed < 5000)); do
    sleep 0.02
done
ended_at=$(e2e_now_ms)
ended=$((ended_at - pressed))
gone=yes
if kill -0 "$KIVOSET_PID" 2>/dev/null; then
    gone=no
    e2e_check "the program is gone after its preview's end (still there after $ended ms)" false
    # The reads fail with the file system, which lets the process go.
    e2e_unmount_hung_fs
    wait "$KIVOSET_PID" 2>/dev/null || true
fi
wait "$watcher" || echo "the screen watcher failed" >&2
early='' late=''
read -r early late _ < <(e2e_changes "$E2E_WORK/preview.changes" | awk '$3 == 1') || true
if [[ -n $late && -s $E2E_WORK/preview.ppm ]]; then
    # As the greeting's: the first frame at the picture's deadline, 2 s after the preview
    # loaded and 1 s before its end; 300 ms for drawing it on a loaded machine, 250 ms for
    # seeing the end.
    e2e_check "the preview shows at the picture's deadline: $((late - pressed)) ms after the press, $((ended_at - late))-$((ended_at - early)) ms before the end" \
        test $((late - pressed)) -ge 1900 -a $((ended_at - early)) -ge 700 -a $((ended_at - late)) -le 1350
    convert "$E2E_WORK/preview.ppm" "$E2E_WORK/preview.png"
    e2e_check_pixels "$E2E_WORK/preview.png" "the preview without its picture" 0 "10,10=000000"
else
    e2e_check "the preview showed its text" false
fi
if [[ $gone == yes ]]; then
    KIVOSET_EXIT=0
    wait "$KIVOSET_PID" || KIVOSET_EXIT=$?
    e2e_check "the program ends 3 s after the press, and is gone (exit $KIVOSET_EXIT after $ended ms)" \
        test "$KIVOSET_EXIT" -eq 0 -a "$ended" -ge 2900
fi

e2e_finish
