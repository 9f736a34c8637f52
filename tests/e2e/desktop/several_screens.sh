# SPDX-License-Identifier: MIT
# Two screens side by side, the primary one on the right: the greeting covers the primary screen
# alone, picture at its top-left corner, and leaves the other screen as it was.
source "$(dirname "$0")/../lib.sh"
e2e_init "$@"
e2e_start_xvfb 2560x720
# RandR monitors split Xvfb's one screen in two, as two monitors side by side look to a program.
xrandr --setmonitor left 1280/338x720/190+0+0 none
xrandr --setmonitor '*right' 1280/338x720/190+1280+0 none
xsetroot -solid '#336699'

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"
folder=$prefix/lib/kivo
convert -size 100x100 xc:'#FF0000' "$folder/red.bmp"
e2e_write_settings "$folder/kivo.dat" "two screens" "$folder/red.bmp"

shot=$E2E_WORK/screens.png
# Once the picture shows, at either screen's corner.
e2e_run_greeting_until "$shot" '1380x100+0+0:FF0000:0:1' -- "$folder/kivo"
e2e_check_ended_on_time "with two screens"
e2e_check "the window covers the primary screen, on the right" \
    grep -qzE 'X=1280.Y=0.WIDTH=1280.HEIGHT=720' "$E2E_WORK/screens.window"
got=$(e2e_pixel "$shot" 1285 5)
e2e_check "the picture is at the primary screen's top-left corner (FF0000; was $got)" \
    test "$got" = FF0000
e2e_check "the other screen shows the desktop behind, untouched" \
    test "$(e2e_count_not "$shot" 1280x720+0+0 336699)" -eq 0

e2e_finish
