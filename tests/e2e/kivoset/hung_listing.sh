# SPDX-License-Identifier: MIT
# A share whose folder opens but whose entries never come (a FUSE file system on /mnt/slow, in a
# mount namespace of the test's own): choosing that drive shows the error box after the deadline,
# as for a share that does not answer at all, and the drive list returns to the open folder's
# drive instead of showing the new one beside the old folder.
# Skipped (77) without root, unshare or fusepy.
source "$(dirname "$0")/lib.sh"
e2e_own_mounts "$@"
e2e_init "$@"
e2e_start_xvfb 1280x720

# A tmpfs over /mnt keeps the machine's own /mnt out of it; tmpfs is no drive, /mnt/slow is.
mount -t tmpfs kivo-test /mnt
e2e_mount_hung_fs /mnt/slow listing

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"

# Started in an ordinary folder; the drive list's second entry is /mnt/slow.
kivoset_start "$prefix" "$E2E_WORK"
kivoset_choose_unready_drive "while the drive's folder is read"
# The root's "/" alone, nothing drawn past it.
e2e_check "the drive list shows the open folder's drive again" \
    e2e_shows "$KIVOSET_PID" 2000 "!$KIVOSET_DRIVE_NAME:000000:96:3"
import -window root "$E2E_WORK/after.png"
xdotool windowfocus --sync "$KIVOSET_WINDOW"
xdotool key ctrl+x
kivoset_wait_end 3000
e2e_check "Ctrl+X ends it (exit $KIVOSET_EXIT, after $KIVOSET_ENDED_AFTER_MS ms)" \
    test "$KIVOSET_EXIT" -eq 0

e2e_finish
