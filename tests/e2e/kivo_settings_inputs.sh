# SPDX-License-Identifier: MIT
# Settings files that must not hold kivo up: whatever kivo.dat is or holds, kivo shows what it
# can and ends on time with exit code 0.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

e2e_copy_prefix "$E2E_WORK/prefix"
installed=$E2E_WORK/prefix/lib/kivo
picture=$E2E_WORK/red.bmp
convert -size 200x100 xc:'#FF0000' "$picture"

no_file() { :; }
fifo() { mkfifo "$1/kivo.dat"; }
folder() { mkdir "$1/kivo.dat"; }
# A device that never ends: reading it to its end would never finish.
endless_device() { ln -s /dev/zero "$1/kivo.dat"; }
empty_speech_line() { e2e_write_settings "$1/kivo.dat" "" "$picture"; }
megabyte_line() {
    { head -c 1048576 /dev/zero | tr '\0' 'x'; printf '\r\n%s\r\n' "$picture"; } >"$1/kivo.dat"
}
# Latin-1 and Shift-JIS bytes, a lone continuation byte, a truncated sequence.
not_utf8() {
    e2e_write_settings "$1/kivo.dat" $'caf\xe9 \x82\xb1\x82\xf1 \x80 \xe3\x81' "$picture"
}

# case  speech shown  picture shown
cases=(
    "no_file no no"
    "fifo no no"
    "folder no no"
    "endless_device no no"
    "empty_speech_line no yes"
    "megabyte_line yes yes"
    "not_utf8 yes yes"
)
greeting() {
    local name speech shown folder shot wait_for blue got want
    read -r name speech shown <<<"$1"
    folder=$E2E_WORK/$name
    cp -a "$installed" "$folder"
    "$name" "$folder"
    shot=$E2E_WORK/$name.png
    # Once the date shows and, where they are expected, the speech line and the picture.
    wait_for=("177x41+1080+41:C0FFC0:25:1")
    [[ $speech == no ]] || wait_for+=("1280x89+0+631:0000FF:51:1")
    [[ $shown == no ]] || wait_for+=('!1x1+100+50:000000:0:1')
    e2e_run_greeting_until "$shot" "${wait_for[@]}" -- "$folder/kivo"
    e2e_check_ended_on_time "$name"
    e2e_check_shown "$name: shows"

    blue=$(e2e_count "$shot" 1280x89+0+631 0000FF 20%)
    if [[ $speech == yes ]]; then
        e2e_check "$name: speech line shows" test "$blue" -gt 0
    else
        e2e_check "$name: no speech line ($blue blue pixels)" test "$blue" -eq 0
    fi
    got=$(e2e_pixel "$shot" 100 50)
    [[ $shown == yes ]] && want=FF0000 || want=000000
    e2e_check "$name: picture area is $want (was $got)" test "$got" = "$want"
    e2e_check "$name: date shows" test "$(e2e_count "$shot" 177x41+1080+41 C0FFC0 10%)" -gt 0
}
e2e_side_by_side greeting "${cases[@]}"

e2e_finish
