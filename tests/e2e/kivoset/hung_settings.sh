# SPDX-License-Identifier: MIT
# The installed kivoset with its kivo.dat a link into a file system that never answers (a share
# gone away), one whose every call waits and one whose reads alone do: the dialog shows at the
# read's 1 s deadline with an error box that says so, a save while the file still does not answer
# is refused with that box again and changes nothing, and Ctrl+X ends the program at once.
source "$(dirname "$0")/lib.sh"
e2e_own_mounts "$@"
e2e_init "$@"
e2e_start_xvfb 1280x720

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"
kivoset_ordinary_start "$prefix"
for mode in all reads; do
    share=$E2E_WORK/share-$mode
    e2e_mount_hung_fs "$share" $([[ $mode == all ]] || echo reads)
    ln -sfn "$share/kivo.dat" "$prefix/lib/kivo/kivo.dat"

    kivoset_start "$prefix" "$E2E_WORK"
    e2e_check "$mode: the dialog shows at the read's deadline (after $KIVOSET_SHOWN_MS ms; an ordinary start: $KIVOSET_ORDINARY_MS ms)" \
        test "$KIVOSET_SHOWN_MS" -le $((KIVOSET_ORDINARY_MS + 2000))
    kivoset_answer_error_box "$mode-load"
    xdotool windowfocus --sync "$KIVOSET_WINDOW"
    xdotool type 'new'
    xdotool key ctrl+s
    kivoset_answer_error_box "$mode-save"
    e2e_check "$mode: the refused save leaves the dialog open" kill -0 "$KIVOSET_PID"
    e2e_check "$mode: ... and kivo.dat as it was" \
        test "$(readlink "$prefix/lib/kivo/kivo.dat")" = "$share/kivo.dat"
    xdotool windowfocus --sync "$KIVOSET_WINDOW"
    xdotool key ctrl+x
    kivoset_wait_end_at_once
    e2e_check "$mode: Ctrl+X ends it at once (exit $KIVOSET_EXIT after $KIVOSET_ENDED_AFTER_MS ms; an ordinary end: $KIVOSET_ORDINARY_END_MS ms)" \
        test "$KIVOSET_EXIT" -eq 0
    e2e_check_left_behind "$mode" "$prefix"
    e2e_unmount_hung_fs
done

e2e_finish
