# SPDX-License-Identifier: MIT
# Settings files whose speech line the dialog may not keep whole: the installed kivoset's
# dialog is on screen within 1 s, never takes 200 MB and ends with exit code 0 on 閉じる
# (Ctrl+X).
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb 1280x720

picture=$E2E_WORK/red.bmp
convert -size 200x100 xc:'#FF0000' "$picture"

for name in gigabyte_no_line_end zero_width_spaces line_feeds; do
    prefix=$E2E_WORK/$name
    e2e_copy_prefix "$prefix"
    e2e_long_line_settings "$name" "$prefix/lib/kivo/kivo.dat" "$picture"
    e2e_measure_start "$prefix/bin/kivoset"
    mapped=none
    if window=$(e2e_wait_window 3000 --name '^Kivo\.\.\.Set$'); then
        mapped=$(($(e2e_now_ms) - E2E_STARTED_MS))
        sleep 0.3
        import -window root "$E2E_WORK/$name.png"
        xdotool windowfocus --sync "$window"
        xdotool key ctrl+x
    fi
    e2e_measure_wait
    e2e_check "$name: the dialog is on screen within 1 s (after $mapped ms)" \
        test "$mapped" != none -a "${mapped/none/0}" -le 1000
    e2e_check "$name: exit code 0 on 閉じる (was $E2E_EXIT)" test "$E2E_EXIT" -eq 0
    e2e_check "$name: peak memory under 200 MB (was $E2E_PEAK_MB MB)" test "$E2E_PEAK_MB" -lt 200
    rm -rf "$prefix"
done

e2e_finish
