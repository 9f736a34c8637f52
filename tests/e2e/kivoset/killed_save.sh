# SPDX-License-Identifier: MIT
# The installed kivoset in a program folder on a file system without unnamed temporary files
# (FUSE, as many network shares): two saves killed in the middle of their write leave kivo.dat
# whole and at most their own hidden files beside it, which keep no later save from completing
# and to which it adds none. The file
# system is holdfs.py, mounted in a mount namespace of the test's own, so it needs root (as CI
# runs) and python3-fusepy.
source "$(dirname "$0")/lib.sh"
e2e_own_mount_namespace "$0" "$@"
e2e_init "$@"
e2e_start_xvfb 1280x720

kivoset_holdfs_prefix
prefix=$KIVOSET_PREFIX gate=$HOLDFS_GATE
folder=$prefix/lib/kivo
e2e_write_settings "$folder/kivo.dat" "saved before" "$folder/none.bmp"
cp "$folder/kivo.dat" "$E2E_WORK/before.dat"

# Names in the program folder besides the programs and kivo.dat.
others() {
    ls -A "$folder" | grep -v -x -e kivo -e kivoset -e kivo.dat || true
}

for attempt in 1 2; do
    touch "$gate"
    kivoset_start "$prefix" "$E2E_WORK"
    xdotool type " $attempt"
    xdotool key ctrl+s
    # Once the save waits in its write, kill the program there. A write already handed to the
    # file system ends before the program does, so the writes are let go after the kill.
    e2e_check "save $attempt: a write waits in the file system" \
        e2e_wait_until 5000 test -e "$gate.held"
    kill -KILL "$(pgrep -P "$KIVOSET_PID")"
    rm -f "$gate" "$gate.held"
    wait "$KIVOSET_PID" || true
done
e2e_check "two killed saves: kivo.dat keeps its bytes" \
    cmp -s "$folder/kivo.dat" "$E2E_WORK/before.dat"
killed=$(others)
e2e_check "two killed saves leave at most their own file each (${killed//$'\n'/, })" \
    test "$(grep -c -v '^\.kivo\.dat\.' <<<"$killed")" -eq 0 -a "$(grep -c . <<<"$killed")" -le 2

kivoset_start "$prefix" "$E2E_WORK"
xdotool key ctrl+a
xdotool type 'saved after'
xdotool key ctrl+s
kivoset_wait_end 3000
e2e_check "a save that completes: the program ends (exit $KIVOSET_EXIT)" test "$KIVOSET_EXIT" -eq 0
e2e_check "a save that completes: kivo.dat holds it" \
    kivoset_file_is "$folder/kivo.dat" "saved after\r\n$folder/none.bmp\r\n"
left=$(others)
e2e_check "a save that completes adds nothing beside them (${left//$'\n'/, })" \
    test "$left" = "$killed"

umount "$(dirname "$prefix")"
wait "$HOLDFS_PID" || true
e2e_finish
