# SPDX-License-Identifier: MIT
# A user's round trip, with the commands the README gives: install into ~/.local, turn the
# greeting at login on, log in with a kivo.dat saved (the autostart entry launched as a desktop
# session does, by glib's launcher), uninstall. The home folder's name holds a space, quotes, $
# and a backquote, which the entries must quote and escape (not %: glib's launcher refuses a
# program path with %, even written as the %% that desktop entries ask for). Uninstall removes
# every installed file and each folder the install made, keeps folders that were there before,
# keeps kivo.dat and says where it is, and tells how to turn the greeting at login off again.
source "$(dirname "$0")/../lib.sh"
e2e_init "$@"
build=${KIVO_BUILD_DIR:?the build folder}

export HOME="$E2E_WORK/home of Jo's \"kivo\" \$HOME \`x\`"
unset XDG_CONFIG_HOME
mkdir -p "$HOME/.local/bin" "$HOME/.local/share/applications"
echo "[Desktop Entry]" >"$HOME/.local/share/applications/other.desktop"

cmake --install "$build" --prefix ~/.local >"$E2E_WORK/install.log"
mapfile -t installed <"$build/install_manifest.txt"
e2e_check "the install lists its files (${#installed[@]})" test "${#installed[@]}" -ge 10
for entry in ~/.local/share/applications/kivoset.desktop ~/.local/share/kivo/kivo.desktop; do
    report=$(desktop-file-validate "$entry" 2>&1) || report="failed: $report"
    e2e_check "desktop-file-validate ${entry##*/}${report:+: $report}" test -z "$report"
done

mkdir -p ~/.config/autostart
cp ~/.local/share/kivo/kivo.desktop ~/.config/autostart/

folder=$HOME/.local/lib/kivo
convert -size 100x100 xc:'#FF0000' "$folder/red.bmp"
e2e_write_settings "$folder/kivo.dat" "login" "$folder/red.bmp"
cp "$folder/kivo.dat" "$E2E_WORK/kivo.dat.saved"

e2e_start_xvfb 1280x720
start=$(e2e_now_ms)
gio launch ~/.config/autostart/kivo.desktop >"$E2E_WORK/launch.log" 2>&1 || true
if window=$(e2e_wait_window 2500 --name '^Form1$'); then
    pid=$(xdotool getwindowpid "$window")
    # Whichever picture shows, once it does.
    e2e_screenwatch -p "$pid" -w 5000 -f -o "$E2E_WORK/login.ppm" '!1x1+5+5:000000:0:1' \
        >"$E2E_WORK/login.changes"
    got=none
    [[ ! -s $E2E_WORK/login.ppm ]] || got=$(e2e_pixel "$E2E_WORK/login.ppm" 5 5)
    e2e_check "at login the greeting shows the saved picture (FF0000; was $got)" \
        test "$got" = FF0000
    # The launcher has left, so the greeting is no child of ours: it has ended once it is gone
    # or a zombie that nobody has reaped yet.
    until [[ $(ps -o stat= -p "$pid" || echo gone) == [Zg]* ]]; do
        (($(e2e_now_ms) - start < 10000)) || break
        sleep 0.02
    done
    ended=$(e2e_now_ms)
    # The end falls due 3 s after the greeting loaded, before its picture was seen; 100 ms later
    # when its thread is busy, 250 ms for seeing it on a loaded machine.
    seen=$(e2e_changes "$E2E_WORK/login.changes" | awk '$3 == 1 { print $2; exit }')
    seen=${seen:-$start}
    e2e_check "the greeting ends by itself 3 s after it loaded ($((ended - start)) ms after the launch, $((ended - seen)) ms after the picture was seen)" \
        test $((ended - start)) -ge 2900 -a $((ended - seen)) -le 3350
else
    e2e_check "the autostart entry starts the greeting ($(cat "$E2E_WORK/launch.log"))" false
fi
e2e_stop_xvfb

cmake --build "$build" --target uninstall >"$E2E_WORK/uninstall.log" 2>&1
left=()
for file in "${installed[@]}"; do
    [[ ! -e $file && ! -L $file ]] || left+=("$file")
done
e2e_check "every installed file is gone (left: ${left[*]})" test "${#left[@]}" -eq 0
e2e_check "kivo.dat stays as it was" cmp -s "$folder/kivo.dat" "$E2E_WORK/kivo.dat.saved"
e2e_check "and uninstall says where it is" grep -qF "stays where it is: $folder/kivo.dat" \
    "$E2E_WORK/uninstall.log"
for made in share/icons share/kivo share/metainfo share/doc share/man; do
    e2e_check "the folder the install made, ~/.local/$made, is gone" test ! -e ~/.local/"$made"
done
e2e_check "~/.local/bin, there before, stays" test -d ~/.local/bin
e2e_check "~/.local/share/applications, there before, keeps only its own file" \
    test "$(ls -A ~/.local/share/applications)" = other.desktop

# Uninstall prints the command that turns the greeting at login off; it must work as printed.
off=$(grep -A1 'greeting at login is still turned on' "$E2E_WORK/uninstall.log" | tail -n 1)
e2e_check "uninstall tells how to turn the greeting at login off (${off# })" \
    test -n "$off" -a "$off" != "${off#  rm }"
(eval "$off") || true
e2e_check "and that command turns it off" test ! -e ~/.config/autostart/kivo.desktop

e2e_finish
