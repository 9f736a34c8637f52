# SPDX-License-Identifier: MIT
# The portable archive: `cpack -G TGZ` gives one folder holding kivo, kivoset and LICENSE; unpacked
# into a new folder it is the program folder wherever it lies. kivo there reads that folder's
# kivo.dat and ends on time; kivoset there saves with Ctrl+S into that folder.
source "$(dirname "$0")/../kivoset/lib.sh"
e2e_init "$@"
build=${KIVO_BUILD_DIR:?the build folder}

cpack --config "$build/CPackConfig.cmake" -G TGZ -B "$E2E_WORK/package" >"$E2E_WORK/cpack.log"
archives=("$E2E_WORK"/package/kivo-*.tar.gz)
e2e_check "cpack made one archive (${archives[*]##*/})" \
    test "${#archives[@]}" -eq 1 -a -f "${archives[0]}"
unpacked="$E2E_WORK/unpacked here"
mkdir -p "$unpacked"
tar -xzf "${archives[0]}" -C "$unpacked"
folders=("$unpacked"/*)
e2e_check "the archive holds one folder (${folders[*]##*/})" test "${#folders[@]}" -eq 1
folder=${folders[0]}
contents=$(ls -A "$folder" | paste -sd ' ')
e2e_check "which holds kivo, kivoset and LICENSE ($contents)" test "$contents" = "LICENSE kivo kivoset"

e2e_start_xvfb 1280x720
convert -size 100x100 xc:'#FF0000' "$folder/red.bmp"
e2e_write_settings "$folder/kivo.dat" "portable" "$folder/red.bmp"
shot=$E2E_WORK/greeting.png
cd "$E2E_WORK" || exit 1
e2e_run_greeting_until "$shot" '!1x1+5+5:000000:0:1' -- "$folder/kivo"
e2e_check_ended_on_time "the unpacked kivo"
got=$(e2e_pixel "$shot" 5 5)
e2e_check "it shows the picture its folder's kivo.dat names (FF0000; was $got)" test "$got" = FF0000

(exec timeout -k 2 20 "$folder/kivoset") >"$E2E_WORK/kivoset.log" 2>&1 &
KIVOSET_PID=$!
if window=$(e2e_wait_window 5000 --name '^Kivo\.\.\.Set$'); then
    xdotool windowfocus --sync "$window"
    xdotool key End
    xdotool type ' ok'
    xdotool key ctrl+s
    kivoset_wait_end 3000
    e2e_check "the unpacked kivoset ends on Ctrl+S (exit $KIVOSET_EXIT)" test "$KIVOSET_EXIT" -eq 0
    e2e_check "and saves into its own folder" \
        kivoset_file_is "$folder/kivo.dat" "portable ok\r\n$folder/red.bmp\r\n"
else
    e2e_check "the unpacked kivoset opens its dialog ($(cat "$E2E_WORK/kivoset.log"))" false
fi

e2e_finish
