# SPDX-License-Identifier: MIT
# Two installed kivoset dialogs save at the same moment, in a program folder on a file system
# without unnamed temporary files: holdfs.py holds each save in its write until both are there.
# Each then ends as a save that succeeded does (Ctrl+S ends the program; a failed one would show
# an error box and stay), and kivo.dat holds the whole text of one of them, nothing beside it.
# Needs root and python3-fusepy, as it mounts.
source "$(dirname "$0")/lib.sh"
e2e_own_mount_namespace "$0" "$@"
e2e_init "$@"
e2e_start_xvfb 1280x720

kivoset_holdfs_prefix
prefix=$KIVOSET_PREFIX gate=$HOLDFS_GATE
folder=$prefix/lib/kivo
e2e_write_settings "$folder/kivo.dat" "saved before" "$folder/none.bmp"

# The new files of saves under way, hidden beside kivo.dat. Saves that cross can leave the
# folder's listing waiting on holdfs.py: a second is long.
under_way() {
    timeout -k 1 1 ls -A "$folder" | grep -c '^\.kivo\.dat\.' || true
}

both_under_way() {
    test "$(under_way)" -eq 2
}

touch "$gate"
pids=()
for saver in first second; do
    kivoset_start "$prefix" "$E2E_WORK"
    pids+=("$KIVOSET_PID")
    # With the first dialog still up, the window found by its title may be that one.
    KIVOSET_WINDOW=$(e2e_wait_window 5000 --all --pid "$(pgrep -P "$KIVOSET_PID")" \
        --name '^Kivo\.\.\.Set$')
    xdotool windowfocus --sync "$KIVOSET_WINDOW"
    xdotool key ctrl+a
    xdotool type "$saver"
    xdotool key ctrl+s
done
e2e_check "both saves wait in their write at once" e2e_wait_until 5000 both_under_way
rm -f "$gate" "$gate.held"

for i in 0 1; do
    KIVOSET_PID=${pids[i]}
    kivoset_wait_end 5000
    e2e_check "saver $((i + 1)): the program ends as after a save (exit $KIVOSET_EXIT)" \
        test "$KIVOSET_EXIT" -eq 0
done
one_whole() {
    kivoset_file_is "$folder/kivo.dat" "first\r\n$folder/none.bmp\r\n" ||
        kivoset_file_is "$folder/kivo.dat" "second\r\n$folder/none.bmp\r\n"
}
e2e_check "kivo.dat holds one saver's whole text" one_whole
e2e_check "nothing beside kivo.dat" test "$(under_way)" -eq 0

# A save that went wrong may still hold a file there: the file system goes with the test.
umount -l "$(dirname "$prefix")"
kill "$HOLDFS_PID" 2>/dev/null || true
wait "$HOLDFS_PID" || true
e2e_finish
