# SPDX-License-Identifier: MIT
# The button save of the installed kivoset as a Wayland client: "更　新" pressed from the keyboard
# saves, then shows the preview full screen, and the program ends about 3 s
# later with exit code 0. Keys come as in kivoset_save.sh, through weston's x11 backend.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb 1280x720
wayland_start_weston x11 1280x720

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"
folder=$(cd "$prefix/lib/kivo" && pwd -P)
convert -size 200x150 xc:'#00FF00' "$folder/pic.bmp"
e2e_write_settings "$folder/kivo.dat" "preview" "$folder/pic.bmp"

log=$E2E_WORK/kivoset.log
wayland_start_kivoset "$prefix" "$log" || exit 1
# The focus goes from the speech line through the folder, file and drive lists to the button.
xdotool key Tab Tab Tab Tab space
pressed=$(e2e_now_ms)
shot=$E2E_WORK/preview.png
e2e_check "the preview shows the saved picture" \
    wayland_screenshot_when "$shot" "$KIVOSET_PID" 100,75=00FF00
seen=$(e2e_now_ms)
kivoset_wait_end 5000
ended=$(e2e_now_ms)
# The end falls due 3 s after the preview loaded, which was before its picture was seen; 100 ms
# later when the thread is busy, and 250 ms for seeing it on a loaded machine.
e2e_check "the program ends 3 s after the press (exit $KIVOSET_EXIT after $((ended - pressed)) ms, $((ended - seen)) ms after the picture was seen)" \
    test "$KIVOSET_EXIT" -eq 0 -a $((ended - pressed)) -ge 2900 -a $((ended - seen)) -le 3350
e2e_check "the preview asks for full screen" grep -qE 'xdg_toplevel@[0-9]+\.set_fullscreen\(' "$log"
# Weston draws its pointer at the top-left corner, over the picture's first pixels.
got=$(e2e_pixel "$shot" 100 75)
e2e_check "the preview shows the saved picture at the top-left (00FF00 at 100,75; was $got)" \
    test "$got" = 00FF00
got=$(e2e_pixel "$shot" 640 10)
e2e_check "and covers the output, weston's panel too (black at 640,10; was $got)" \
    test "$got" = 000000
e2e_check "kivo.dat holds what the dialog showed" \
    kivoset_file_is "$folder/kivo.dat" "preview\r\n$folder/pic.bmp\r\n"

e2e_finish
