# SPDX-License-Identifier: MIT
# Picture bombs, small files that claim huge pictures, as the saved picture: the installed
# kivoset's dialog shows (with the PNG's preview, all red), stays far below the picture memory
# budget, prints nothing, and Ctrl+X ends it. Those that only other readers would take in are
# refused.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb 1280x720
# Qt would print a word on a missing runtime folder, which is no part of this.
export XDG_RUNTIME_DIR=$E2E_WORK/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"
folder=$(cd "$prefix/lib/kivo" && pwd -P)
pictures=$E2E_WORK/pictures
mkdir -p "$pictures"
python3 "$(dirname "$0")/../make_picture_bombs.py" "$pictures"

peak_limit_kb=$((200 * 1024))
for kind in png bmp gif jpg; do
    e2e_write_settings "$folder/kivo.dat" "bomb" "$pictures/bomb.$kind"
    started=$(e2e_now_ms)
    kivoset_start "$prefix" "$E2E_WORK"
    echo "# $kind bomb: the dialog after $(($(e2e_now_ms) - started)) ms"
    pid=$(xdotool getwindowpid "$KIVOSET_WINDOW")
    shot=$E2E_WORK/$kind.png
    # The dialog does not wait for its preview, which fills in once decoded (161 x 129 red for
    # the PNG, whose 16384 rows all have to be inflated).
    deadline=$(($(e2e_now_ms) + 1000))
    [[ $kind != png ]] || deadline=$((deadline + 9000))
    until import -window root "$shot" && [[ $kind == png ]] &&
        (($(e2e_count "$shot" 1280x720+0+0 FF0000 10%) >= 15000)); do
        (($(e2e_now_ms) < deadline)) || break
        sleep 0.1
    done
    peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
    e2e_check "$kind bomb: peak memory under 200 MB (was $((peak / 1024)) MB)" \
        test "$peak" -lt "$peak_limit_kb"
    [[ $kind != png ]] ||
        e2e_check "png bomb: the preview shows its red" \
            test "$(e2e_count "$shot" 1280x720+0+0 FF0000 10%)" -ge 15000
    xdotool key ctrl+x
    kivoset_wait_end 3000
    e2e_check "$kind bomb: Ctrl+X ends the program (exit $KIVOSET_EXIT)" test "$KIVOSET_EXIT" -eq 0
    e2e_check "$kind bomb: nothing printed" test ! -s "$E2E_WORK/kivoset.log"
done

# What only other readers would take in: refused, the preview left empty, nothing printed.
for bomb in text.png stray.jpg bomb.svgz; do
    e2e_write_settings "$folder/kivo.dat" "bomb" "$pictures/$bomb"
    kivoset_start "$prefix" "$E2E_WORK"
    # Time enough for a decode to come through, were it to show.
    sleep 1
    shot=$E2E_WORK/$bomb.png
    import -window root "$shot"
    e2e_check "$bomb: the preview is empty" \
        test "$(e2e_count_not "$shot" 150x115+12+185 "$(e2e_pixel "$shot" 80 240)")" -eq 0
    xdotool key ctrl+x
    kivoset_wait_end 3000
    e2e_check "$bomb: Ctrl+X ends the program (exit $KIVOSET_EXIT)" test "$KIVOSET_EXIT" -eq 0
    e2e_check "$bomb: nothing printed" test ! -s "$E2E_WORK/kivoset.log"
done

e2e_finish
