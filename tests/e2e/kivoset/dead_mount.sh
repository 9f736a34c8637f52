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
kivoset_choose_unready_drive "while the drive does not answer"
xdotool windowfocus --sync "$KIVOSET_WINDOW"
# "キャンセル": 2760,4440 twips, 1335 x 375, below the menu bar.
xdotool mousemove --window "$KIVOSET_WINDOW" 228 $(($(kivoset_menu_bar) + 308)) click 1
kivoset_wait_end 3000
e2e_check "キャンセル ends it (exit $KIVOSET_EXIT, after $KIVOSET_ENDED_AFTER_MS ms)" \
    test "$KIVOSET_EXIT" -eq 0

e2e_finish
