# SPDX-License-Identifier: MIT
# Settings files whose speech line no program may keep or lay out whole, and a picture path with
# a NUL in it: kivo's greeting is on screen at once (measured against an ordinary greeting of the
# same run), ends 3 s after it loaded with exit code 0, and never takes 200 MB. The line ends
# after the long lines are still found.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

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
greeting() {
    local name shown folder wait_for seen ordinary got want
    read -r name shown <<<"$1"
    folder=$E2E_WORK/$name
    cp -a "$E2E_PREFIX/lib/kivo" "$folder"
    if [[ $name == ordinary ]]; then
        e2e_write_settings "$folder/kivo.dat" "Hello" "$picture"
    elif [[ $name == nul_* ]]; then
        "$name" "$folder/kivo.dat"
    else
        e2e_long_line_settings "$name" "$folder/kivo.dat" "$picture"
    fi
    e2e_measure_start "$folder/kivo"
    # Once the date shows and, where one is expected, the picture.
    wait_for=(177x41+1080+41:C0FFC0:25:1)
    [[ $shown == no ]] || wait_for+=(1x1+100+50:FF0000:0:1)
    e2e_check "$name: shows" e2e_shot_when "$E2E_WORK/$name.png" "$E2E_PID" 4000 \
        "${wait_for[@]}"
    # The first moment it was seen whole, after the start.
    seen=$(e2e_changes "$E2E_WORK/$name.changes" | awk '$3 !~ /0/ { print $2; exit }')
    seen=$((${seen:-E2E_STARTED_MS + 10000} - E2E_STARTED_MS))
    e2e_measure_wait
    [[ $name != ordinary ]] || echo "$seen" >"$E2E_WORK/ordinary.seen"
    ordinary=$(<"$E2E_WORK/ordinary.seen")
    # A second is far more than two starts differ by, side by side with others or not, and less
    # than laying out or reading a whole line of these costs.
    e2e_check "$name: the greeting is on screen at once (after $seen ms; an ordinary one: $ordinary ms)" \
        test "$seen" -le $((ordinary + 1000))
    e2e_check "$name: exit code 0 (was $E2E_EXIT)" test "$E2E_EXIT" -eq 0
    # The program ends 3000 ms after it loaded the greeting, before it was seen, or 100 ms later
    # when its thread is busy; 250 ms more for seeing the end on a loaded machine.
    e2e_check "$name: ended 3 s after it loaded (${E2E_ELAPSED_MS} ms after the start, $((E2E_ELAPSED_MS - seen)) ms after it was seen)" \
        test "$E2E_ELAPSED_MS" -ge 2900 -a $((E2E_ELAPSED_MS - seen)) -le 3350
    e2e_check "$name: peak memory under 200 MB (was $E2E_PEAK_MB MB)" test "$E2E_PEAK_MB" -lt 200
    if [[ -f $E2E_WORK/$name.png ]]; then
        got=$(e2e_pixel "$E2E_WORK/$name.png" 100 50)
        [[ $shown == yes ]] && want=FF0000 || want=000000
        e2e_check "$name: picture area is $want (was $got)" test "$got" = "$want"
    fi
    rm -rf "$folder"
}
# The ordinary case first, what the others are measured against.
e2e_side_by_side greeting "ordinary yes"
e2e_side_by_side greeting "${cases[@]}"

e2e_finish
