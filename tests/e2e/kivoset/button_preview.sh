# SPDX-License-Identifier: MIT
# The installed kivoset: Tab to "更　新" and Space saves, the dialog goes, the greeting shows
# with the blinking "REVIEW!" banner, and the program ends about three seconds later.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb 1280x720

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"
folder=$(cd "$prefix/lib/kivo" && pwd -P)
picture=$E2E_WORK/magenta.jpg
convert -size 200x150 xc:'#FF00FF' -quality 95 "$picture"
e2e_write_settings "$folder/kivo.dat" "preview line" "$picture"

kivoset_start "$prefix" "$E2E_WORK"
# Text1, Dir1, File1, Drive1, then Command1.
xdotool key Tab Tab Tab Tab space
pressed=$(e2e_now_ms)
if preview=$(e2e_wait_window 2500 --name '^Form1$'); then
    shown=$(e2e_now_ms)
    e2e_check "the dialog is gone once the preview shows" kivoset_gone '^Kivo\.\.\.Set$'
    xdotool getwindowgeometry --shell "$preview" >"$E2E_WORK/preview.geometry"
    e2e_check "the preview covers the screen" \
        grep -qzE 'X=0.Y=0.WIDTH=1280.HEIGHT=720' "$E2E_WORK/preview.geometry"
    # The banner shows during the first 500 ms after the load, hides during the next 500.
    shot=$E2E_WORK/preview.png
    import -window root "$shot"
    late=$(($(e2e_now_ms) - shown))
    # 4335 x 1575 twips centred: 289 x 105 px at 495,307.
    banner=$(e2e_count "$shot" 289x105+495+307 FFFFFF 10%)
    if ((late < 300)); then
        e2e_check "the banner shows at first ($banner white pixels)" test "$banner" -ge 500
    fi
    e2e_check "the saved picture at the top-left corner" \
        e2e_colour_near "$(e2e_pixel "$shot" 100 75)" FF00FF 48
    hidden=$E2E_WORK/preview-blink.png
    sleep_ms=$((750 - ($(e2e_now_ms) - shown)))
    ((sleep_ms <= 0)) || sleep "0.$(printf '%03d' "$sleep_ms")"
    import -window root "$hidden"
    blank=$(e2e_count "$hidden" 289x105+495+307 FFFFFF 10%)
    e2e_check "the banner blinks off ($blank white pixels about 750 ms in)" test "$blank" -lt 50
else
    e2e_check "a preview window named Form1 appeared" false
fi
kivoset_wait_end 8000
e2e_check "exit code 0 (was $KIVOSET_EXIT)" test "$KIVOSET_EXIT" -eq 0
ended=$(($(e2e_now_ms) - pressed))
e2e_check "ends about 3 s after the save (${ended} ms)" test "$ended" -ge 2900 -a "$ended" -le 5500
e2e_check "kivo.dat holds what the dialog showed" \
    kivoset_file_is "$folder/kivo.dat" "preview line\r\n$picture\r\n"

e2e_finish
