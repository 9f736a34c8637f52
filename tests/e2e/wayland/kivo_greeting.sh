# SPDX-License-Identifier: MIT
# The installed kivo as a Wayland client of weston's headless backend: it asks for full screen
# on the output, covers it (weston's own panel hidden), shows picture, speech line and date, and
# ends about 3 s after it started with exit code 0.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
wayland_start_weston headless 1280x720

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"
folder=$prefix/lib/kivo
picture=$folder/halves.bmp
convert -size 80x120 xc:'#FF0000' xc:'#FFFF00' +append "$picture"
e2e_write_settings "$folder/kivo.dat" "Wayland おはよう" "$picture"

log=$E2E_WORK/kivo.log
shot=$E2E_WORK/greeting.png
start=$(e2e_now_ms)
wayland_start_client "$log" timeout -k 2 10 "$folder/kivo"
# Once the picture shows.
E2E_SHOWN_MS=
e2e_check "the picture shows" wayland_screenshot_when "$shot" "$WAYLAND_CLIENT_PID" 5,5=FF0000 &&
    E2E_SHOWN_MS=$(($(e2e_now_ms) - start))
E2E_EXIT=0
wait "$WAYLAND_CLIENT_PID" || E2E_EXIT=$?
E2E_ELAPSED_MS=$(($(e2e_now_ms) - start))
e2e_check_ended_on_time "under Wayland"

e2e_check "the window asks for full screen" grep -qE 'xdg_toplevel@[0-9]+\.set_fullscreen\(' "$log"
e2e_check "weston gives it the whole output" \
    grep -qE 'xdg_toplevel@[0-9]+\.configure\(1280, 720, ' "$log"

e2e_check_pixels "$shot" "picture" 0 5,5=FF0000 155,5=FFFF00 75,115=FF0000
# Black just beyond the picture, where weston's panel would be, and in the far corner.
e2e_check_pixels "$shot" "black" 0 165,5=000000 640,10=000000 1275,715=000000
blue=$(e2e_count "$shot" 1280x89+0+631 0000FF 20%)
e2e_check "the speech line shows near the bottom ($blue blue pixels)" test "$blue" -gt 100
date=$(e2e_count "$shot" 400x120+880+0 C0FFC0 20%)
e2e_check "the date shows at the top right ($date pale green pixels)" test "$date" -gt 50

e2e_finish
