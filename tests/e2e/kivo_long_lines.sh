# SPDX-License-Identifier: MIT
# Settings files whose speech line no program may keep or lay out whole, and a picture path with
# a NUL in it: kivo's greeting is on screen within 1.5 s, ends 2.9 to 4.2 s after the start with
# exit code 0, and never takes 200 MB. The line ends after the long lines are still found.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb 1280x720

picture=$E2E_WORK/red.bmp
convert -size 200x100 xc:'#FF0000' "$picture"

nul_in_picture_path() {
    printf 'NUL\r\n%s\0junk\r\n' "$picture" >"$1"
}

# case  picture shown
cases=(
    "gigabyte_no_line_end no"
    "zero_width_spaces yes"
    "line_feeds yes"
    "nul_in_picture_path no"
)
for row in "${cases[@]}"; do
    read -r name shown <<<"$row"
    folder=$E2E_WORK/$name
    cp -a "$E2E_PREFIX/lib/kivo" "$folder"
    if [[ $name == nul_* ]]; then
        "$name" "$folder/kivo.dat"
    else
        e2e_long_line_settings "$name" "$folder/kivo.dat" "$picture"
    fi
    e2e_measure_start "$folder/kivo"
    mapped=none
    if e2e_wait_window 3000 --name '^Form1$' >/dev/null; then
        mapped=$(($(e2e_now_ms) - E2E_STARTED_MS))
        # Once the date shows and, where one is expected, the picture.
        wait_for=(177x41+1080+41:C0FFC0:25:1)
        [[ $shown == no ]] || wait_for+=(1x1+100+50:FF0000:0:1)
        e2e_check "$name: shows" e2e_shot_when "$E2E_WORK/$name.png" "$E2E_PID" 4000 \
            "${wait_for[@]}"
    fi
    e2e_measure_wait
    e2e_check "$name: the greeting is on screen within 1.5 s (after $mapped ms)" \
        test "$mapped" != none -a "${mapped/none/0}" -le 1500
    e2e_check "$name: exit code 0 (was $E2E_EXIT)" test "$E2E_EXIT" -eq 0
    e2e_check "$name: ended 2.9-4.2 s after start (was $E2E_ELAPSED_MS ms)" \
        test "$E2E_ELAPSED_MS" -ge 2900 -a "$E2E_ELAPSED_MS" -le 4200
    e2e_check "$name: peak memory under 200 MB (was $E2E_PEAK_MB MB)" test "$E2E_PEAK_MB" -lt 200
    if [[ -f $E2E_WORK/$name.png ]]; then
        got=$(e2e_pixel "$E2E_WORK/$name.png" 100 50)
        [[ $shown == yes ]] && want=FF0000 || want=000000
        e2e_check "$name: picture area is $want (was $got)" test "$got" = "$want"
    fi
    rm -rf "$folder"
done

e2e_finish
