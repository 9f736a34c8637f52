# SPDX-License-Identifier: MIT
# Settings files whose speech line the dialog may not keep whole: the installed kivoset's
# dialog is on screen at once, never takes 200 MB and ends with exit code 0 on 閉じる
# (Ctrl+X).
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb 1280x720

picture=$E2E_WORK/red.bmp
convert -size 200x100 xc:'#FF0000' "$picture"
e2e_copy_prefix "$E2E_WORK/ordinary"
kivoset_ordinary_start "$E2E_WORK/ordinary"

for name in gigabyte_no_line_end zero_width_spaces line_feeds; do
    prefix=$E2E_WORK/$name
    e2e_copy_prefix "$prefix"
    e2e_long_line_settings "$name" "$prefix/lib/kivo/kivo.dat" "$picture"
    e2e_measure_start "$prefix/bin/kivoset"
    mapped=no
    if KIVOSET_WINDOW=$(e2e_wait_window 3000 --name '^Kivo\.\.\.Set$'); then
        KIVOSET_SHOWN_MS=$(($(e2e_now_ms) - E2E_STARTED_MS))
        mapped=yes
        # To look at: the dialog once its path label shows.
        e2e_shot_when "$E2E_WORK/$name.png" "$E2E_PID" 3000 \
            "300x16+17+$(($(kivoset_menu_bar) + 97)):000080:25:1000" || true
        xdotool windowfocus --sync "$KIVOSET_WINDOW"
        xdotool key ctrl+x
    fi
    e2e_measure_wait
    if [[ $mapped == yes ]]; then
        kivoset_check_shown_at_once "$name: the dialog is on screen at once"
    else
        e2e_check "$name: the dialog is on screen" false
    fi
    e2e_check "$name: exit code 0 on 閉じる (was $E2E_EXIT)" test "$E2E_EXIT" -eq 0
    e2e_check "$name: peak memory under 200 MB (was $E2E_PEAK_MB MB)" test "$E2E_PEAK_MB" -lt 200
    rm -rf "$prefix"
done

e2e_finish
