# SPDX-License-Identifier: MIT
# The installed kivoset in a program folder on a full file system: Ctrl+S shows the "エラー" box
# with the system's reason, the dialog stays with the edit and kivo.dat keeps its bytes; once
# there is room, Ctrl+S saves the kept edit and ends the program. The file system is a tmpfs of
# the test's own, in a mount namespace of its own, so it needs root (as CI runs).
source "$(dirname "$0")/lib.sh"
e2e_own_mount_namespace "$0" "$@"
e2e_init "$@"
e2e_start_xvfb 1280x720

disk=$E2E_WORK/disk
mkdir "$disk"
mount -t tmpfs -o size=64m tmpfs "$disk"
prefix=$disk/prefix
e2e_copy_prefix "$prefix"
folder=$prefix/lib/kivo
e2e_write_settings "$folder/kivo.dat" "saved before" "$folder/none.bmp"
cp "$folder/kivo.dat" "$E2E_WORK/before.dat"
head -c 64m /dev/zero >"$disk/filler" 2>/dev/null || true

kivoset_start "$prefix" "$E2E_WORK"
xdotool key ctrl+a
xdotool type 'lost edit?'
xdotool key ctrl+s
kivoset_answer_error_box "Ctrl+S on a full disk"
e2e_check "the dialog stays" kivoset_visible '^Kivo\.\.\.Set$'
e2e_check "kivo.dat keeps its bytes" cmp -s "$folder/kivo.dat" "$E2E_WORK/before.dat"
e2e_check "no file is left beside it" test "$(ls -A "$folder" | grep -c kivo.dat)" -eq 1

rm "$disk/filler"
xdotool windowfocus --sync "$KIVOSET_WINDOW"
xdotool key ctrl+s
kivoset_wait_end 3000
e2e_check "Ctrl+S with room: the program ends (exit $KIVOSET_EXIT)" test "$KIVOSET_EXIT" -eq 0
e2e_check "Ctrl+S with room: kivo.dat holds the kept edit" \
    kivoset_file_is "$folder/kivo.dat" "lost edit?\r\n$folder/none.bmp\r\n"

umount "$disk"
e2e_finish
