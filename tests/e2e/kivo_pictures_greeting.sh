# SPDX-License-Identifier: MIT
# Pictures as people have them, in the installed kivo: an animated GIF plays at its own timing
# (each frame for its delay, in turn), transparent parts show the window's black, a GIF of zero
# delays still ends on time, and at a device pixel ratio of 2 the picture keeps one picture
# pixel to a device pixel while the labels keep their places, drawn at the screen's resolution.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

e2e_copy_prefix "$E2E_WORK/prefix"
installed=$E2E_WORK/prefix/lib/kivo
pictures=$E2E_WORK/pictures
mkdir -p "$pictures"

# greeting_folder NAME PICTURE: a program folder of its own, showing PICTURE; prints its path.
greeting_folder() {
    local folder=$E2E_WORK/$1
    cp -a "$installed" "$folder"
    e2e_write_settings "$folder/kivo.dat" "Kivo おはよう" "$2"
    echo "$folder"
}

# A GIF of three 200x150 frames, 800 ms each, looping: red first, green from 0.8 s on.
convert -delay 80 -size 200x150 xc:'#FF0000' xc:'#00FF00' xc:'#0000FF' -loop 0 \
    "$pictures/animated.gif"
# Frames of zero delay, as many GIFs have.
convert -delay 0 -size 1280x720 xc:'#FF0000' xc:'#00FF00' xc:'#0000FF' xc:'#FFFF00' -loop 0 \
    "$pictures/zero-delay.gif"
# A sticker: opaque magenta, half-transparent white, and transparent white, side by side.
convert -size 100x150 xc:'#FF00FF' xc:'#FFFFFF80' xc:'rgba(255,255,255,0)' +append \
    -define png:color-type=6 "$pictures/sticker.png"
# Quadrants of four colours, 160x120.
convert -size 80x60 xc:'#FF0000' xc:'#FFFF00' +append \
    \( -size 80x60 xc:'#FF00FF' xc:'#00FFFF' +append \) -append -quality 95 \
    "$pictures/quadrants.jpg"

animated_gif() {
    # Each frame fills the picture's 200x150 pixels at the top-left corner, black beyond them.
    E2E_CHANGES=$E2E_WORK/animated.changes
    e2e_watch_greeting 200x150+0+0:FF0000:40:30000 200x150+0+0:00FF00:40:30000 \
        200x150+0+0:0000FF:40:30000 10x150+200+0:000000:0:1500 200x10+0+150:000000:0:2000 -- \
        "$(greeting_folder animated "$pictures/animated.gif")/kivo"
    e2e_seen "$E2E_CHANGES" '^10011$'
    e2e_check_ended_on_time "animated GIF"
    # The first frame counts from when the window shows it.
    e2e_check_turns "GIF frames red, green, blue, red, 800 ms each" "$E2E_CHANGES" \
        10011:800 01011:800 00111:800 10011:
}

# Shown 100 ms each, and the end comes on time.
zero_delays() {
    e2e_run_greeting_until "$E2E_WORK/zero_delay.png" '!600x300+0+0:000000:0:1' -- \
        "$(greeting_folder zero_delay "$pictures/zero-delay.gif")/kivo"
    e2e_check_ended_on_time "GIF of zero delays"
    e2e_check_shown "GIF of zero delays shows a frame"
}

transparent_png() {
    e2e_run_greeting_until "$E2E_WORK/sticker.png" 1x1+50+75:FF00FF:40:1 -- \
        "$(greeting_folder sticker "$pictures/sticker.png")/kivo"
    e2e_check_ended_on_time "transparent PNG"
    e2e_check_shown "transparent PNG shows"
    e2e_check_pixels "$E2E_WORK/sticker.png" "transparent PNG over black" 40 \
        50,75=FF00FF 150,75=808080 250,75=000000
}

# Twice the pixels per device-independent pixel: the quadrants picture stays 160x120 on
# screen; the speech band starts at (360 - 89) * 2 = 542, the date box at 440 * 2 = 880, 82.
device_pixel_ratio_2() {
    local shot blue date bl bt br bb left top unlike dr
    shot=$E2E_WORK/hidpi.png
    e2e_run_greeting_until "$shot" 1x1+75+55:FF0000:40:1 -- \
        env QT_SCALE_FACTOR=2 "$(greeting_folder hidpi "$pictures/quadrants.jpg")/kivo"
    e2e_check_ended_on_time "device pixel ratio 2"
    e2e_check_shown "device pixel ratio 2: the picture shows"
    e2e_check_pixels "$shot" "device pixel ratio 2, picture 1:1" 40 \
        75,55=FF0000 85,55=FFFF00 75,65=FF00FF 155,115=00FFFF 165,55=000000 75,125=000000
    blue=$(e2e_bbox "$shot" 1280x178+0+542 0000FF 20%)
    e2e_check "device pixel ratio 2: blue speech text in its band ($blue)" test -n "$blue"
    if [[ -n $blue ]]; then
        read -r bl bt br bb <<<"$blue"
        e2e_check "device pixel ratio 2: speech text from the label's corner 24,542 (at $bl,$bt)" \
            test "$bl" -ge 24 -a "$bl" -le 48 -a "$bt" -le 580
        # Text drawn at half the resolution and scaled up would come in 2x2 blocks of one colour:
        # the same as itself halved and doubled. The blocks start at even pixels.
        left=$((bl / 2 * 2)) top=$((bt / 2 * 2))
        unlike=$(convert "$shot" \
            -crop "$(((br - left) / 2 * 2 + 2))x$(((bb - top) / 2 * 2 + 2))+$left+$top" +repage \
            \( +clone -sample 50% -sample 200% \) -compose difference -composite -threshold 0 \
            -format '%[fx:round(mean*w*h)]' info:)
        e2e_check "device pixel ratio 2: the text is drawn at device resolution ($unlike pixels unlike their 2x2 block)" \
            test "$unlike" -gt $((br - bl))
    fi
    date=$(e2e_bbox "$shot" 354x82+880+82 C0FFC0 10%)
    e2e_check "device pixel ratio 2: pale green date in its box ($date)" test -n "$date"
    if [[ -n $date ]]; then
        read -r _ _ dr _ <<<"$date"
        e2e_check "device pixel ratio 2: the date ends near the box's right edge (x=$dr)" \
            test "$dr" -ge 1190 -a "$dr" -le 1234
    fi
}

# Each greeting a function: run as one, side by side with the others.
greeting() {
    "$1"
}
e2e_side_by_side greeting animated_gif zero_delays transparent_png device_pixel_ratio_2

e2e_finish
