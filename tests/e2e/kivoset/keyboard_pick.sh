# SPDX-License-Identifier: MIT
# The installed kivoset: the lists start on the working folder; picking a file there with the
# keyboard shows its path and picture, and saving stores that path.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb 1280x720

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"
folder=$(cd "$prefix/lib/kivo" && pwd -P)
pictures=$E2E_WORK/pictures
mkdir -p "$pictures"
convert -size 40x30 xc:'#FF0000' "$pictures/a.bmp"
convert -size 40x30 xc:'#0000FF' "$pictures/B.JPG"
convert -size 40x30 xc:'#FFFF00' "$pictures/c.png"
convert -size 40x30 xc:'#00FFFF' "$pictures/.hidden.gif"
e2e_write_settings "$folder/kivo.dat" "keep this line" ""

kivoset_start "$prefix" "$pictures"
# Text1, Dir1, then File1, which lists a.bmp and B.JPG only; the second Down picks B.JPG.
xdotool key Tab Tab Down Down
shot=$E2E_WORK/picked.png
menu_bar=$(($(xdotool getwindowgeometry --shell "$KIVOSET_WINDOW" | grep -oP 'HEIGHT=\K\d+') - 330))
preview=159x127+9+$((menu_bar + 161))
e2e_check "the preview shows a blue picture" kivoset_shot_when "$shot" "$preview:0000FF:25:20000"
blue=$(e2e_count "$shot" "$preview" 0000FF 10%)
e2e_check "the preview shows the picked picture ($blue blue pixels)" test "$blue" -ge 20000
xdotool key ctrl+s
kivoset_wait_end 3000
e2e_check "Ctrl+S ends the program (exit $KIVOSET_EXIT)" test "$KIVOSET_EXIT" -eq 0
e2e_check "kivo.dat holds the picked file's path" \
    kivoset_file_is "$folder/kivo.dat" "keep this line\r\n$pictures/B.JPG\r\n"

e2e_finish
