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
chosen=$(e2e_now_ms)
xdotool key Tab Tab Tab Down
# Drive1, 240,1920 twips (16,128 px) below the menu bar, 153 px wide: the longer name drawn
# past the root's "/" shows the new drive chosen.
drive_name="60x12+40+$(($(kivoset_menu_bar) + 132))"
e2e_check "the dialog goes on while the drive's folder is read" \
    e2e_shows "$KIVOSET_PID" 2000 "$drive_name:000000:96:10"
early=$(($(e2e_now_ms) - chosen))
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
# The root's "/" alone, nothing drawn past it.
e2e_check "the drive list shows the open folder's drive again" \
    e2e_shows "$KIVOSET_PID" 2000 "!$drive_name:000000:96:3"
import -window root "$E2E_WORK/after.png"
xdotool windowfocus --sync "$KIVOSET_WINDOW"
xdotool key ctrl+x
kivoset_wait_end 3000
e2e_check "Ctrl+X ends it (exit $KIVOSET_EXIT, after $KIVOSET_ENDED_AFTER_MS ms)" \
    test "$KIVOSET_EXIT" -eq 0

e2e_finish
