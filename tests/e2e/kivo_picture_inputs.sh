# SPDX-License-Identifier: MIT
# Picture paths that must not hold kivo up: whatever the path names, kivo keeps the speech line,
# shows the picture if it can, and ends on time with exit code 0.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

e2e_copy_prefix "$E2E_WORK/prefix"
installed=$E2E_WORK/prefix/lib/kivo
pictures=$E2E_WORK/pictures
mkdir -p "$pictures"

# A FIFO that no one writes: opening it for reading waits for ever.
mkfifo "$pictures/fifo.jpg"
# What the settings program saves when no picture was chosen: a folder and a separator.
mkdir -p "$pictures/folder"
convert -size 640x480 gradient:'#FF0000-#0000FF' -quality 90 "$pictures/whole.jpg"
head -c "$(($(stat -c %s "$pictures/whole.jpg") / 2))" "$pictures/whole.jpg" >"$pictures/broken.jpg"
# Far larger than the screen, and than Qt's default 128 MB decode limit when decoded whole: a
# red corner on cyan, so its top-left part at its own size is what must show.
convert -size 8000x6000 xc:'#00FFFF' -fill '#FF0000' -draw 'rectangle 0,0 99,99' \
    -quality 90 "$pictures/large.jpg"
# An 8K wallpaper in true colour, which Qt decodes whole (133 MB) before it can cut it.
convert -size 7680x4320 xc:'#00FFFF' -fill '#FF0000' -draw 'rectangle 0,0 99,99' \
    "PNG24:$pictures/wallpaper.png"

# case  path  expected pixels "X,Y=RRGGBB" (JPEG colours within a tolerance)
cases=(
    "fifo $pictures/fifo.jpg 50,50=000000"
    "folder $pictures/folder/ 50,50=000000"
    "missing $pictures/missing.jpg 50,50=000000"
    "broken_jpeg $pictures/broken.jpg"
    "large_jpeg $pictures/large.jpg 50,50=FF0000 150,50=00FFFF 1270,600=00FFFF"
    "wallpaper_png $pictures/wallpaper.png 50,50=FF0000 150,50=00FFFF 1270,600=00FFFF"
)
speech_band=1280x89+0+631
greeting() {
    local name path spots folder shot wait_for
    read -r name path spots <<<"$1"
    folder=$E2E_WORK/$name
    cp -a "$installed" "$folder"
    e2e_write_settings "$folder/kivo.dat" "Kivo テスト" "$path"
    shot=$E2E_WORK/$name.png
    # Once the speech line shows and, where one is expected, any picture.
    wait_for=("$speech_band:0000FF:51:1")
    [[ $spots == *=000000* || -z $spots ]] || wait_for+=('!1x1+50+50:000000:0:1')
    e2e_run_greeting_until "$shot" "${wait_for[@]}" -- "$folder/kivo"
    e2e_check_ended_on_time "$name"
    e2e_check_shown "$name: shows"
    e2e_check "$name: speech line shows" \
        test "$(e2e_count "$shot" "$speech_band" 0000FF 20%)" -gt 0
    # shellcheck disable=SC2086 # one spot per word
    e2e_check_pixels "$shot" "$name" 48 $spots
}
e2e_side_by_side greeting "${cases[@]}"

e2e_finish
