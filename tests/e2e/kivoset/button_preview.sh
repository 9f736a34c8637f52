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
# The banner, 4335 x 1575 twips centred: 289 x 105 px at 495,307, from the press until the end:
# shown (most of its letters' pixels white) or hidden (hardly any), nothing between.
banner=289x105+495+307
changes=$E2E_WORK/banner.changes
e2e_screenwatch -p "$KIVOSET_PID" -w 12000 "$banner:FFFFFF:25:500" "$banner:FFFFFF:25:50" \
    >"$changes" &
watcher=$!
# Text1, Dir1, File1, Drive1, then Command1.
xdotool key Tab Tab Tab Tab space
pressed=$(e2e_now_ms)
shot=$E2E_WORK/preview.png
# The saved picture, once it shows.
e2e_screenwatch -p "$KIVOSET_PID" -w 8000 -f -o "$E2E_WORK/preview.ppm" 1x1+100+75:FF00FF:48:1 \
    >"$E2E_WORK/picture.changes"
if [[ -s $E2E_WORK/preview.ppm ]]; then
    convert "$E2E_WORK/preview.ppm" "$shot"
    e2e_check "the saved picture at the top-left corner" \
        e2e_colour_near "$(e2e_pixel "$shot" 100 75)" FF00FF 48
else
    e2e_check "the saved picture shows at the top-left corner" false
fi
if preview=$(e2e_wait_window 2500 --name '^Form1$'); then
    e2e_check "the dialog is gone once the preview shows" kivoset_gone '^Kivo\.\.\.Set$'
    xdotool getwindowgeometry --shell "$preview" >"$E2E_WORK/preview.geometry"
    e2e_check "the preview covers the screen" \
        grep -qzE 'X=0.Y=0.WIDTH=1280.HEIGHT=720' "$E2E_WORK/preview.geometry"
else
    e2e_check "a preview window named Form1 appeared" false
fi
kivoset_wait_end 8000
ended_at=$(e2e_now_ms)
wait "$watcher" || echo "the screen watcher failed" >&2
# Shown when the preview appears (after its load, when the count began), hidden 500 ms after the
# load, and so on by turns; the sixth toggle falls due with the end.
e2e_check_turns "the banner blinks every 500 ms" "$changes" 11:'<500' 00:500 11:500 00:500 \
    11:500 00:
e2e_check "exit code 0 (was $KIVOSET_EXIT)" test "$KIVOSET_EXIT" -eq 0
# The end falls due 500 ms after the fifth toggle, 100 ms later when the thread is busy; 250 ms
# for seeing it on a loaded machine.
read -r _ last_toggle _ < <(e2e_changes "$changes" | tail -n 1)
e2e_check "ends about 3 s after the save ($((ended_at - pressed)) ms), 0.5 s after the last toggle ($((ended_at - last_toggle)) ms)" \
    test $((ended_at - pressed)) -ge 2900 -a $((ended_at - last_toggle)) -le 850
e2e_check "kivo.dat holds what the dialog showed" \
    kivoset_file_is "$folder/kivo.dat" "preview line\r\n$picture\r\n"

e2e_finish
