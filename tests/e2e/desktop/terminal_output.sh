# SPDX-License-Identifier: MIT
# Run from a terminal, neither program prints anything for a picture it cannot show (broken, cut
# short, over the decode budget): standard output and error stay empty, in the greeting and in
# the dialog's preview. A program that cannot start at all still says why.
source "$(dirname "$0")/../kivoset/lib.sh"
e2e_init "$@"
e2e_start_xvfb 1280x720
# Qt warns when this is missing, as it is in a shell reached by su.
unset XDG_RUNTIME_DIR

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"
settings=$prefix/lib/kivo/kivo.dat
pictures=$E2E_WORK/pictures
mkdir -p "$pictures"

# be32 N: N as four bytes, most significant first, in printf's escapes.
be32() {
    printf '\\x%02x' $(($1 >> 24 & 255)) $(($1 >> 16 & 255)) $(($1 >> 8 & 255)) $(($1 & 255))
}
# png_chunk TYPE DATA: a PNG chunk, DATA in printf's escapes. gzip's trailer holds the CRC-32 of
# its input, least significant byte first.
png_chunk() {
    local crc
    crc=$(printf "$1$2" | gzip -c | tail -c 8 | head -c 4 | od -An -tx1 |
        awk '{ printf "\\x%s\\x%s\\x%s\\x%s", $4, $3, $2, $1 }')
    printf '%s' "$(be32 "$(printf "$2" | wc -c)")$1$2$crc"
}

convert -size 640x480 gradient:'#FF0000-#0000FF' "$pictures/whole.png"
head -c 3000 "$pictures/whole.png" >"$pictures/broken.png"
convert "$pictures/whole.png" -quality 90 "$pictures/whole.jpg"
head -c "$(($(stat -c %s "$pictures/whole.jpg") / 2))" "$pictures/whole.jpg" >"$pictures/cut.jpg"
# Cut inside its header: refused, where a reader that tried it would have its say.
head -c 200 "$pictures/whole.jpg" >"$pictures/cut_header.jpg"
# A header claiming 20000 x 20000 pixels (1.6 GB to decode), over the budget.
printf "\x89PNG\r\n\x1a\n$(png_chunk IHDR "$(be32 20000)$(be32 20000)\x08\x02\x00\x00\x00")$(
    png_chunk IDAT '\x78\x9c')$(png_chunk IEND '')" >"$pictures/over_budget.png"

for name in broken.png cut.jpg cut_header.jpg over_budget.png; do
    e2e_write_settings "$settings" "Kivo テスト" "$pictures/$name"
    shot=$E2E_WORK/${name%.*}.png
    e2e_run_greeting "$shot" "$prefix/bin/kivo"
    e2e_check "kivo, $name: ended with exit code 0 (was $E2E_EXIT)" test "$E2E_EXIT" -eq 0
    e2e_check "kivo, $name: printed nothing ($(head -c 300 "${shot%.png}.log"))" \
        test ! -s "${shot%.png}.log"

    kivoset_start "$prefix" "$pictures"
    # Time for the preview's decode, which runs on a thread of its own.
    sleep 1
    xdotool key ctrl+x
    kivoset_wait_end 5000
    log=$E2E_WORK/kivoset-${name%.*}.log
    mv "$E2E_WORK/kivoset.log" "$log"
    e2e_check "kivoset, $name: ended with exit code 0 (was $KIVOSET_EXIT)" \
        test "$KIVOSET_EXIT" -eq 0
    e2e_check "kivoset, $name: printed nothing ($(head -c 300 "$log"))" test ! -s "$log"
done

# Without a display Qt cannot start: its fatal message comes with the warning held before it,
# which names the cause.
for program in kivo kivoset; do
    status=0
    # The group's own redirection keeps bash's "Aborted" notice out of the test's output.
    { DISPLAY= timeout 10 "$prefix/bin/$program" >"$E2E_WORK/$program-nodisplay.log" 2>&1; } \
        2>/dev/null || status=$?
    output=$(<"$E2E_WORK/$program-nodisplay.log")
    e2e_check "$program without a display fails (exit $status)" test "$status" -ne 0 -a "$status" -ne 124
    e2e_check "$program without a display says it could not connect" \
        grep -q 'could not connect to display' <<<"$output"
    e2e_check "$program without a display says it could not start" \
        grep -q 'no Qt platform plugin could be initialized' <<<"$output"
done

e2e_finish
