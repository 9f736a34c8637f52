# SPDX-License-Identifier: MIT
# A share that stops answering (a FUSE file system whose calls never return, mounted on
# /mnt/dead in a mount namespace of the test's own): the dialog shows at once also when it is
# started in that folder, choosing that drive shows the error box after the deadline, and
# Ctrl+X and キャンセル end the program although a thread of it stays stuck in the kernel.
# Skipped (77) without root, unshare or fusepy.
source "$(dirname "$0")/lib.sh"
e2e_own_mounts "$@"
e2e_init "$@"
e2e_start_xvfb 1280x720

# A tmpfs over /mnt keeps the machine's own /mnt out of it; tmpfs is no drive, /mnt/dead is.
mount -t tmpfs kivo-test /mnt
e2e_mount_hung_fs /mnt/dead

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"

kivoset_ordinary_start "$prefix"
# Started in a working folder that never answers; the folder list falls back to the root.
kivoset_start "$prefix" /mnt/dead
kivoset_check_shown_at_once "the dialog shows at once in a folder that never answers"
import -window root "$E2E_WORK/started-in-dead.png"
xdotool key ctrl+x
kivoset_wait_end 3000
e2e_check "Ctrl+X ends it (exit $KIVOSET_EXIT, after $KIVOSET_ENDED_AFTER_MS ms)" \
    test "$KIVOSET_EXIT" -eq 0

# Started in an ordinary folder; the drive list's second entry is /mnt/dead.
kivoset_start "$prefix" "$E2E_WORK"
chosen=$(e2e_now_ms)
xdotool key Tab Tab Tab Down
# Drive1, 240,1920 twips (16,128 px) below the menu bar, 153 px wide: the longer name drawn
# past the root's "/" shows that the dialog has gone on after the key.
e2e_check "the dialog goes on while the drive does not answer" \
    e2e_shows "$KIVOSET_PID" 2000 "60x12+40+$(($(kivoset_menu_bar) + 132)):000000:96:10"
early=$(($(e2e_now_ms) - chosen))
# Seen before the 3 s deadline (from the key on) could have passed, or the check says nothing.
e2e_check "no error box before the deadline (${early} ms after the key)" \
    test "$early" -lt 3000 -a -z "$(xdotool search --onlyvisible --name '^エラー$' 2>/dev/null)"
if box=$(e2e_wait_window 8000 --name '^エラー$'); then
    import -window root "$E2E_WORK/not-ready.png"
    xdotool windowfocus --sync "$box"
    xdotool key Return
    e2e_check "OK closes the error box" e2e_wait_until 3000 kivoset_gone '^エラー$'
else
    e2e_check "an error box titled エラー appeared" false
fi
e2e_check "no second error box" kivoset_gone '^エラー$'
xdotool windowfocus --sync "$KIVOSET_WINDOW"
# "キャンセル": 2760,4440 twips, 1335 x 375, below the menu bar.
xdotool mousemove --window "$KIVOSET_WINDOW" 228 $(($(kivoset_menu_bar) + 308)) click 1
kivoset_wait_end 3000
e2e_check "キャンセル ends it (exit $KIVOSET_EXIT, after $KIVOSET_ENDED_AFTER_MS ms)" \
    test "$KIVOSET_EXIT" -eq 0

e2e_finish
