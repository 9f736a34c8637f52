# SPDX-License-Identifier: MIT
# The installed kivoset: the dialog as laid out (fixed size, no taskbar button, the saved
# values shown), then Ctrl+S writes what it shows and ends the program at once.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb 1280x720

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"
folder=$(cd "$prefix/lib/kivo" && pwd -P)
kivoset_ordinary_start "$prefix"
convert -size 64x48 xc:'#00FF00' "$folder/pic.bmp"
# A bare name: the dialog shows, and then saves, it joined to the program folder.
e2e_write_settings "$folder/kivo.dat" "古い台詞" "pic.bmp"
kivoset_start "$prefix" "$E2E_WORK"
xprop -id "$KIVOSET_WINDOW" >"$E2E_WORK/dialog.props"
e2e_check "no taskbar button" grep -q '_NET_WM_STATE_SKIP_TASKBAR' "$E2E_WORK/dialog.props"
# 5040 x 4950 twips of client area below the menu bar; the least and most sizes are equal.
min=$(grep -oP 'minimum size: \K\d+ by \d+' "$E2E_WORK/dialog.props" || true)
max=$(grep -oP 'maximum size: \K\d+ by \d+' "$E2E_WORK/dialog.props" || true)
e2e_check "fixed size ($min, at most $max)" test -n "$min" -a "$min" = "$max"
e2e_check "336 pixels wide ($min)" test "${min% by *}" = 336
menu_bar=$((${min#* by } - 330))
e2e_check "330 pixels of client area under a menu bar ($menu_bar px)" \
    test "$menu_bar" -gt 10 -a "$menu_bar" -lt 40
# Motif decorations: no minimise (0x20) or maximise (0x40) button.
decorations=$(grep -oP '_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = [^,]+, [^,]+, \K0x[0-9a-f]+' \
    "$E2E_WORK/dialog.props" || echo 0x60)
e2e_check "no minimise or maximise button ($decorations)" test $((decorations & 0x60)) -eq 0

shot=$E2E_WORK/dialog.png
# The path label: navy, 240,1440 twips (16,96 px) and 313 x 17 px below the menu bar. The picture
# preview stretches the green picture over its 159 x 127 px inside, once it has it.
path_label=313x17+16+$((menu_bar + 96))
preview=159x127+9+$((menu_bar + 161))
e2e_check "the dialog shows its path label and picture" \
    kivoset_shot_when "$shot" "$path_label:000080:13:4000" "$preview:00FF00:13:20000"
navy=$(e2e_count "$shot" "$path_label" 000080 5%)
e2e_check "the path label is navy ($navy navy pixels)" test "$navy" -ge 4000
green=$(e2e_count "$shot" "$preview" 00FF00 5%)
e2e_check "the preview shows the picture stretched ($green green pixels)" test "$green" -ge 20000

# xdotool types only what the keyboard map holds reliably; the Japanese comes from kivo.dat.
xdotool key End
xdotool type ' e2e'
xdotool key ctrl+s
kivoset_wait_end_at_once
e2e_check "Ctrl+S ends the program at once (exit $KIVOSET_EXIT after $KIVOSET_ENDED_AFTER_MS ms; an ordinary end: $KIVOSET_ORDINARY_END_MS ms)" \
    test "$KIVOSET_EXIT" -eq 0
e2e_check "kivo.dat holds the edited line and the joined path" \
    kivoset_file_is "$folder/kivo.dat" "古い台詞 e2e\r\n$folder/pic.bmp\r\n"

e2e_finish
