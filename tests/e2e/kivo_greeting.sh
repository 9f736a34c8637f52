# SPDX-License-Identifier: MIT
# The normal greeting of the installed kivo: picture, speech line, date and black around them
# in the right places, a borderless window over the whole screen, and the end on time.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb 1280x720

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"
folder=$prefix/lib/kivo

# Quadrants of four colours the labels never use, so position, size and orientation show.
picture=$folder/quadrants.jpg
convert -size 160x120 xc:'#FF0000' xc:'#FFFF00' +append \
    \( -size 160x120 xc:'#FF00FF' xc:'#00FFFF' +append \) -append -quality 95 "$picture"
e2e_write_settings "$folder/kivo.dat" "Kivo おはよう 12345" "$picture"

shot=$E2E_WORK/greeting.png
# Once the picture shows and the date has replaced "DATA", which is too short to reach x=1170.
e2e_run_greeting_until "$shot" '1x1+5+5:FF0000:48:1' '50x41+1120+41:C0FFC0:25:1' -- \
    "$folder/kivo"
e2e_check_ended_on_time "greeting"
e2e_check_shown "the picture and the date show"

window=$E2E_WORK/greeting.window
e2e_check "a visible window named Form1 appeared" test -s "$window"
e2e_check "the window covers the screen" \
    grep -qzE 'X=0.Y=0.WIDTH=1280.HEIGHT=720' "$window"
e2e_check "the window has no taskbar button" \
    grep -q '^_NET_WM_STATE(ATOM) = .*_NET_WM_STATE_SKIP_TASKBAR' "$window"
# Motif hints: flags, functions, decorations ...; decorations 0 means no border or title.
e2e_check "the window asks for no border" \
    grep -qE '^_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = [^,]+, [^,]+, 0x0,' "$window"

# The picture at the top-left corner at its own size: each quadrant's inner corner, then black
# just beyond the picture's right and bottom edges.
e2e_check_pixels "$shot" "picture" 48 5,5=FF0000 314,5=FFFF00 5,234=FF00FF 314,234=00FFFF \
    155,115=FF0000 165,125=00FFFF
e2e_check_pixels "$shot" "beyond the picture" 0 321,5=000000 5,241=000000 321,241=000000

# Speech labels: top = 720 px - 1335 twips = 631, left 12 px (180 twips); the white copy 20
# twips right and 35 lower, showing beyond the blue letters' right and lower edges.
band=1280x89+0+631
blue=$(e2e_bbox "$shot" "$band" 0000FF 20%)
white=$(e2e_bbox "$shot" "$band" FFFFFF 20%)
e2e_check "blue speech text in the bottom band ($blue)" test -n "$blue"
e2e_check "white speech text in the bottom band ($white)" test -n "$white"
if [[ -n $blue && -n $white ]]; then
    read -r bl bt br bb <<<"$blue"
    read -r _ _ wr wb <<<"$white"
    e2e_check "speech text starts at the label's left edge (blue from x=$bl)" \
        test "$bl" -ge 12 -a "$bl" -le 24
    e2e_check "speech text starts at the label's top (blue from y=$bt)" test "$bt" -le 650
    e2e_check "speech text is long enough for the whole line (blue to x=$br)" test "$br" -ge 200
    e2e_check "white copy lies right of and below the blue (white to $wr,$wb, blue to $br,$bb)" \
        test "$wr" -gt "$br" -a "$wb" -gt "$bb"
fi

# Date box: left = 1280 px - 3000 twips = 1080, top 41 (615 twips), 177 x 41 px, right
# aligned. "MM-DD-YYYY" is far wider than "DATA", which shows only until the first tick.
date=$(e2e_bbox "$shot" 177x41+1080+41 C0FFC0 10%)
e2e_check "pale green date in the date box ($date)" test -n "$date"
if [[ -n $date ]]; then
    read -r dl _ dr _ <<<"$date"
    e2e_check "the date ends at the box's right edge (x=$dr)" test "$dr" -ge 1240
    e2e_check "the date, not DATA, is shown (text $((dr - dl + 1)) px wide)" \
        test $((dr - dl + 1)) -ge 95
fi

# Black everywhere else: right of the picture, between it and the speech band, around the
# date box.
for region in 755x245+325+0 1280x385+0+245 187x38+1075+0 187x157+1075+85 18x245+1262+0; do
    stray=$(e2e_count_not "$shot" "$region" 000000)
    e2e_check "region $region is black ($stray other pixels)" test "$stray" -eq 0
done

e2e_finish
