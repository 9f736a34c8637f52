# SPDX-License-Identifier: MIT
# The installed kivoset, its kivo.dat a link to a FIFO, a socket, then a device node: each save
# shows the "エラー" box, keeps the dialog and leaves what the link names as it was (as root too);
# once kivo.dat is gone, the edit the dialog kept is saved into a new file.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb 1280x720

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"
folder=$(cd "$prefix/lib/kivo" && pwd -P)
mkfifo "$E2E_WORK/fifo"
/usr/bin/python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' \
    "$E2E_WORK/socket"
kinds=(fifo socket)
# A node of the test's own with /dev/null's numbers: a save that replaced it would take nothing
# from the system.
if (($(id -u) == 0)); then
    mknod "$E2E_WORK/device" c 1 3
    kinds+=(device)
fi

kivoset_start "$prefix" "$E2E_WORK"
xdotool type 'kept edit'
for kind in "${kinds[@]}"; do
    ln -sfn "$E2E_WORK/$kind" "$folder/kivo.dat"
    before=$(stat -c '%F %i %t:%T' "$E2E_WORK/$kind")
    xdotool key ctrl+s
    kivoset_answer_error_box "$kind"
    e2e_check "$kind: the dialog stays" kivoset_visible '^Kivo\.\.\.Set$'
    e2e_check "$kind: left as it was ($before)" \
        test "$(stat -c '%F %i %t:%T' "$E2E_WORK/$kind")" = "$before"
    e2e_check "$kind: kivo.dat is still the link" test -L "$folder/kivo.dat"
    xdotool windowfocus --sync "$KIVOSET_WINDOW"
done

rm "$folder/kivo.dat"
xdotool key ctrl+s
kivoset_wait_end 3000
e2e_check "Ctrl+S, kivo.dat gone: the program ends (exit $KIVOSET_EXIT)" test "$KIVOSET_EXIT" -eq 0
e2e_check "Ctrl+S, kivo.dat gone: a new file holds the kept edit" \
    kivoset_file_is "$folder/kivo.dat" "kept edit\r\n$folder/\r\n"

e2e_finish
