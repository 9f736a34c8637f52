# SPDX-License-Identifier: MIT
# Picture bombs, small files that claim huge pictures: kivo shows what it can of each (the top-
# left part of the PNG), stays far below the picture memory budget, prints nothing, and ends on
# time with exit code 0. Those that only other readers would take in are refused.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# Qt would print a word on a missing runtime folder, which is no part of this.
export XDG_RUNTIME_DIR=$E2E_WORK/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

e2e_copy_prefix "$E2E_WORK/prefix"
installed=$E2E_WORK/prefix/lib/kivo
pictures=$E2E_WORK/pictures
mkdir -p "$pictures"
python3 "$(dirname "$0")/make_picture_bombs.py" "$pictures"

# The greeting's own bound: what one screen of picture and text takes, far below the budget.
peak_limit_kb=$((200 * 1024))
# case  expected pixels "X,Y=RRGGBB"
cases=(
    "png 50,50=FF0000 1270,600=FF0000"
    "bmp 50,50=000000"
    "gif"
    "jpg 50,50=000000"
)
greeting() {
    local kind spots folder shot wait_for peak
    read -r kind spots <<<"$1"
    folder=$E2E_WORK/$kind
    cp -a "$installed" "$folder"
    e2e_write_settings "$folder/kivo.dat" "Kivo テスト" "$pictures/bomb.$kind"
    shot=$E2E_WORK/$kind.png
    # Once the speech line shows and, where one is expected, the picture.
    wait_for=(1280x89+0+631:0000FF:51:1)
    [[ $spots == *=000000* || -z $spots ]] || wait_for+=('!1x1+50+50:000000:0:1')
    e2e_run_greeting_until "$shot" "${wait_for[@]}" -- \
        /usr/bin/time -f %M -o "$E2E_WORK/$kind.peak" "$folder/kivo"
    e2e_check_ended_on_time "$kind bomb"
    e2e_check_shown "$kind bomb: shows"
    peak=$(tail -n 1 "$E2E_WORK/$kind.peak")
    e2e_check "$kind bomb: peak memory under 200 MB (was $((peak / 1024)) MB)" \
        test "$peak" -lt "$peak_limit_kb"
    e2e_check "$kind bomb: nothing printed" test ! -s "$E2E_WORK/$kind.log"
    e2e_check "$kind bomb: speech line shows" \
        test "$(e2e_count "$shot" 1280x89+0+631 0000FF 20%)" -gt 0
    # shellcheck disable=SC2086 # one spot per word
    e2e_check_pixels "$shot" "$kind bomb" 8 $spots
}
e2e_side_by_side greeting "${cases[@]}"

# What only other readers would take in: refused, the greeting shown without it, nothing printed.
refused() {
    local bomb=$1 folder shot
    folder=$E2E_WORK/$bomb
    cp -a "$installed" "$folder"
    e2e_write_settings "$folder/kivo.dat" "Kivo テスト" "$pictures/$bomb"
    shot=$E2E_WORK/$bomb.png
    e2e_run_greeting_until "$shot" 1280x89+0+631:0000FF:51:1 -- "$folder/kivo"
    e2e_check_ended_on_time "$bomb"
    e2e_check_shown "$bomb: shows"
    e2e_check "$bomb: nothing printed" test ! -s "$E2E_WORK/$bomb.log"
    e2e_check_pixels "$shot" "$bomb: refused" 0 "50,50=000000"
}
e2e_side_by_side refused text.png stray.jpg bomb.svgz

e2e_finish
