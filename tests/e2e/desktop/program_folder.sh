# SPDX-License-Identifier: MIT
# Nothing in the program folder, which is writable by design, runs as part of either program: a
# Qt image plugin put into its imageformats/ is never loaded, and a qt.conf beside the programs
# that sends Qt to another plugin folder (one without the platform plugin) changes nothing.
# The same plugin in a folder that QT_PLUGIN_PATH names, the user's own choice, is loaded.
source "$(dirname "$0")/../kivoset/lib.sh"
e2e_init "$@"
e2e_start_xvfb 1280x720

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"
folder=$prefix/lib/kivo
plugin=${E2E_MARKER_PLUGIN:?should name tests/e2e/markerplugin of the build}
for plugins in "$folder" "$E2E_WORK/elsewhere" "$E2E_WORK/users"; do
    mkdir -p "$plugins/imageformats"
    cp "$plugin" "$plugins/imageformats/"
done
printf '[Paths]\nPrefix=%s\nPlugins=%s\n' "$E2E_WORK/elsewhere" "$E2E_WORK/elsewhere" \
    >"$folder/qt.conf"
convert -size 64x48 xc:'#00FF00' "$E2E_WORK/picture.png"
e2e_write_settings "$folder/kivo.dat" "Hello" "$E2E_WORK/picture.png"
export KIVO_MARKER_FILE=$E2E_WORK/loaded

e2e_run_greeting "$E2E_WORK/greeting.png" "$prefix/bin/kivo"
e2e_check_ended_on_time "kivo with a plugin and a qt.conf in its folder"
e2e_check_pixels "$E2E_WORK/greeting.png" "the greeting shows its picture" 0 "10,10=00FF00"

kivoset_start "$prefix" "$E2E_WORK"
# The preview, Image1 (120,2400 twips: 8,160 px below the menu bar), shows the picture.
e2e_check "the dialog shows its preview" \
    e2e_shows "$KIVOSET_PID" 3000 "20x20+20+$(($(kivoset_menu_bar) + 170)):00FF00:8:300"
xdotool key ctrl+x
kivoset_wait_end 3000
e2e_check "kivoset with a plugin and a qt.conf in its folder: exit 0 (was $KIVOSET_EXIT)" \
    test "$KIVOSET_EXIT" -eq 0
e2e_check "neither program loaded a plugin from its folder or the qt.conf's ($(
    cat "$KIVO_MARKER_FILE" 2>/dev/null | tr '\n' ';'))" test ! -e "$KIVO_MARKER_FILE"

# What QT_PLUGIN_PATH names is loaded: the marker plugin works, and the test sees it.
QT_PLUGIN_PATH=$E2E_WORK/users e2e_run_greeting "$E2E_WORK/users.png" "$prefix/bin/kivo"
e2e_check "kivo loads a plugin that QT_PLUGIN_PATH names" \
    grep -qx "kivo $E2E_WORK/users/imageformats/libmarkerplugin.so" "$KIVO_MARKER_FILE"
rm -f "$KIVO_MARKER_FILE"
QT_PLUGIN_PATH=$E2E_WORK/users kivoset_start "$prefix" "$E2E_WORK"
e2e_shows "$KIVOSET_PID" 3000 "20x20+20+$(($(kivoset_menu_bar) + 170)):00FF00:8:300" || true
xdotool key ctrl+x
kivoset_wait_end 3000
e2e_check "kivoset loads a plugin that QT_PLUGIN_PATH names" \
    grep -qx "kivoset $E2E_WORK/users/imageformats/libmarkerplugin.so" "$KIVO_MARKER_FILE"

e2e_finish
