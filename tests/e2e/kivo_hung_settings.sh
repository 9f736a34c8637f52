# SPDX-License-Identifier: MIT
# The installed kivo with its kivo.dat a link into a file system that never answers (a share gone
# away), one whose every call waits and one whose reads alone do: the greeting shows without text
# or picture about a second after the start, the read's deadline, and ends 3 s after that with
# exit code 0. The process is gone then, though the read that never returns is still waiting.
source "$(dirname "$0")/lib.sh"
e2e_own_mounts "$@"
e2e_init "$@"
e2e_start_xvfb 1280x720

for mode in all reads; do
    e2e_mount_hung_fs "$E2E_WORK/share-$mode" $([[ $mode == all ]] || echo reads)
    prefix=$E2E_WORK/prefix-$mode
    e2e_copy_prefix "$prefix"
    ln -s "$E2E_WORK/share-$mode/kivo.dat" "$prefix/lib/kivo/kivo.dat"

    # Once the date shows, and nothing of a speech line.
    e2e_run_greeting_until "$E2E_WORK/$mode.png" "177x41+1080+41:C0FFC0:25:1" -- \
        "$prefix/bin/kivo"
    e2e_check_shown "$mode: the greeting shows"
    # The read's 1 s deadline, and what an ordinary start takes on a loaded machine.
    e2e_check "$mode: the greeting shows at the read's deadline (${E2E_SHOWN_MS:-never} ms after the start)" \
        test -n "$E2E_SHOWN_MS" -a "${E2E_SHOWN_MS:-0}" -ge 900 -a "${E2E_SHOWN_MS:-0}" -le 2000
    e2e_check_ended_on_time "$mode"
    e2e_check "$mode: no speech line" \
        test "$(e2e_count "$E2E_WORK/$mode.png" 1280x89+0+631 0000FF 20%)" -eq 0
    e2e_check_left_behind "$mode" "$prefix"
    e2e_unmount_hung_fs
done

e2e_finish
