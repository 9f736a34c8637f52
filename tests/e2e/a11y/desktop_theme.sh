# SPDX-License-Identifier: MIT
# The installed kivoset and its about box under the platform themes a desktop names
# (QT_QPA_PLATFORMTHEME): with qt6ct set to a large font, and with gtk3, each looks as it does
# with no theme, pixel for pixel but the text cursor: the dialog keeps its design fonts and
# layout. A theme whose plugin is missing is passed over.
source "$(dirname "$0")/../kivoset/lib.sh"
e2e_init "$@"
e2e_start_xvfb 1280x720
export XDG_CONFIG_HOME=$E2E_WORK/config
mkdir -p "$XDG_CONFIG_HOME/qt6ct"
printf '%s\n' '[Appearance]' 'style=Fusion' '[Fonts]' \
    'general="DejaVu Sans,16,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"' \
    'fixed="DejaVu Sans Mono,16,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"' \
    >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf"

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"
convert -size 40x30 xc:'#FF0000' "$E2E_WORK/a.bmp"
e2e_write_settings "$prefix/lib/kivo/kivo.dat" "今日もいい日 gjpqy" "$E2E_WORK/a.bmp"
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)

# shoot NAME: the dialog and its about box (opened from the keyboard) as NAME-dialog.png and
# NAME-about.png, then the program ended.
shoot() {
    kivoset_start "$prefix" "$E2E_WORK"
    import -window "$KIVOSET_WINDOW" "$E2E_WORK/$1-dialog.png"
    xdotool key alt Right Down Return
    local about
    about=$(e2e_wait_window 5000 --name '^Version\.\.\.$')
    sleep 0.3
    import -window "$about" "$E2E_WORK/$1-about.png"
    xdotool key Tab Return
    e2e_wait_until 3000 kivoset_gone '^Version\.\.\.$' || true
    xdotool key ctrl+x
    kivoset_wait_end 3000
}

# differs A B: how many pixels of A differ from B's.
differs() {
    compare -metric AE "$1" "$2" null: 2>&1 || true
}

unset QT_QPA_PLATFORMTHEME
shoot plain
for theme in qt6ct gtk3; do
    if [[ ! -e $plugins/platformthemes/lib$theme.so && ! -e $plugins/platformthemes/libq$theme.so ]]; then
        echo "# no $theme plugin: passed over"
        continue
    fi
    QT_QPA_PLATFORMTHEME=$theme shoot "$theme"
    for window in dialog about; do
        # The text cursor blinks in the speech line box: at most its pixels differ.
        e2e_check "under $theme the $window looks as with no theme ($(differs "$E2E_WORK/plain-$window.png" "$E2E_WORK/$theme-$window.png") pixels differ)" \
            test "$(differs "$E2E_WORK/plain-$window.png" "$E2E_WORK/$theme-$window.png")" -le 40
    done
done
e2e_finish
