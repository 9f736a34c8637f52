# SPDX-License-Identifier: MIT
# What the install gives the desktop: a menu entry and an autostart entry that pass
# desktop-file-validate without a hint and start the installed programs by their full paths; an
# AppStream metainfo file that both validators accept at their strictest offline, whose
# launchable is that menu entry, whose release is the built version and whose screenshots are
# the README's; and the program icon in the hicolor theme at every size panels and menus ask
# for, each one of its two drawings enlarged by whole pixels only, and both drawings in the
# settings dialog's window icon; and a manual page for each program and for the settings file
# that man finds under the prefix and renders without a warning; and programs that load no
# library from their own folder.
source "$(dirname "$0")/../kivoset/lib.sh"
e2e_init "$@"

prefix=$E2E_PREFIX
menu=$prefix/share/applications/kivoset.desktop
autostart=$prefix/share/kivo/kivo.desktop
metainfo=$prefix/share/metainfo/org.kivoproject.kivo.metainfo.xml

for entry in "$menu" "$autostart"; do
    report=$(desktop-file-validate "$entry" 2>&1) || report="failed: $report"
    e2e_check "desktop-file-validate ${entry#"$prefix"/}${report:+: $report}" test -z "$report"
done

# entry_value FILE KEY: the value of KEY in FILE's [Desktop Entry] group.
entry_value() {
    sed -n "s/^$2=//p" "$1" | head -n 1
}
for spot in "$menu kivoset" "$autostart kivo"; do
    read -r entry program <<<"$spot"
    exec_value=$(entry_value "$entry" Exec)
    e2e_check "${entry##*/} runs $program by its full path (Exec=$exec_value)" \
        test "$exec_value" = "\"$prefix/bin/$program\""
    try_exec=$(entry_value "$entry" TryExec)
    e2e_check "${entry##*/} TryExec names it ($try_exec)" test "$try_exec" = "$prefix/bin/$program"
    e2e_check "$program is there to run" test -x "$try_exec"
done
e2e_check "the menu entry is named as the dialog's window" \
    test "$(entry_value "$menu" Name)" = "Kivo...Set"
# "Startup Applications" lists leave out hidden entries.
e2e_check "the autostart entry is neither NoDisplay nor Hidden" \
    test -z "$(grep -E '^(NoDisplay|Hidden)=' "$autostart")"

e2e_check "appstreamcli validate --pedantic --no-net" \
    appstreamcli validate --pedantic --no-net "$metainfo"
e2e_check "appstream-util validate --nonet" appstream-util validate --nonet "$metainfo"
# validate-tree reads a system root, <root>/usr/share/...; it also finds the launchable's entry.
mkdir -p "$E2E_WORK/root"
ln -s "$prefix" "$E2E_WORK/root/usr"
e2e_check "appstreamcli validate-tree --no-net finds the launchable menu entry" \
    appstreamcli validate-tree --no-net "$E2E_WORK/root"

# metainfo_values XPATH: the text of each node XPATH finds in the metainfo, one a line.
metainfo_values() {
    xmllint --xpath "$1" "$metainfo" | sed 's/^ *[a-z]*="\(.*\)"$/\1/'
}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$KIVO_BUILD_DIR/CMakeCache.txt")
newest=$(metainfo_values '/component/releases/release[1]/@version')
e2e_check "the newest release is the built version, $version ($newest)" test "$newest" = "$version"
docs=$(dirname "$0")/../../../docs
while read -r url width height; do
    picture=$docs/${url##*/}
    got=$(identify -format '%wx%h' "$picture" 2>/dev/null || echo missing)
    e2e_check "screenshot ${url##*/} is the README's, ${width}x$height ($got)" \
        test "$got" = "${width}x$height"
done < <(paste -d ' ' <(metainfo_values '//screenshot/image/text()') \
    <(metainfo_values '//screenshot/image/@width') <(metainfo_values '//screenshot/image/@height'))
e2e_check "the metainfo has two screenshots" \
    test "$(metainfo_values 'count(//screenshot/image)')" = 2

icon=$(entry_value "$menu" Icon)
e2e_check "both entries show the same icon ($icon)" \
    test "$(entry_value "$autostart" Icon)" = "$icon"
drawings=$(dirname "$0")/../../../icon
theme=$prefix/share/icons/hicolor
# size drawing scale: every pixel, transparency included, is the drawing's pixel enlarged by
# whole pixels and centred.
for row in "16 kivo16 1" "22 kivo16 1" "24 kivo16 1" "32 kivo 1" "48 kivo16 3" "64 kivo 2" \
    "128 kivo 4" "256 kivo 8"; do
    read -r size drawing scale <<<"$row"
    png=$theme/${size}x${size}/apps/$icon.png
    got=$(identify -format '%m %wx%h' "$png" 2>/dev/null || echo missing)
    e2e_check "hicolor ${size}x$size/apps/$icon.png is a $size x $size PNG ($got)" \
        test "$got" = "PNG ${size}x$size"
    convert "$drawings/$drawing.xpm" -scale "$((100 * scale))%" -background none \
        -gravity center -extent "${size}x$size" "$E2E_WORK/expected.png"
    differ=$(compare -metric AE "$png" "$E2E_WORK/expected.png" null: 2>&1) || true
    e2e_check "the ${size}x$size icon is $drawing.xpm at ${scale}x, pixel for pixel ($differ differ)" \
        test "$differ" = 0
done

# The program folder is writable by design: no library put there may be loaded, so the programs
# search no folder of their own for libraries.
for program in kivo kivoset; do
    run_path=$(readelf -d "$prefix/lib/kivo/$program" | grep -E 'R(UN)?PATH' || true)
    e2e_check "$program has no run path${run_path:+ ($run_path)}" test -z "$run_path"
done

# Task lists and title bars take the window's own icon: both drawings are offered, so a 16 px
# one is never the 32 px one shrunk.
e2e_start_xvfb
kivoset_start "$prefix" "$E2E_WORK"
window_icons=$(xprop -id "$KIVOSET_WINDOW" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | sort |
    tr '\n' ' ')
e2e_check "the dialog's window icon comes at 16 and 32 px ($window_icons)" \
    test "$window_icons" = "Icon (16 x 16) Icon (32 x 32) "
xdotool key ctrl+x
kivoset_wait_end 5000
e2e_stop_xvfb

for spot in "kivo 1" "kivoset 1" "kivo.dat 5"; do
    read -r name section <<<"$spot"
    page=$prefix/share/man/man$section/$name.$section
    # man looks beside each bin folder on PATH, as ~/.local/bin is for a user's install.
    e2e_check "man finds $name($section) once the prefix's bin is on PATH" \
        test "$(env -u MANPATH PATH="$prefix/bin:$PATH" man -w "$section" "$name" 2>&1)" = "$page"
    report=$(man --warnings -l "$page" 2>&1 >/dev/null) || report="failed: $report"
    e2e_check "man --warnings -l $name.$section${report:+: $report}" test -z "$report"
    # -k reads the page's Japanese as UTF-8, as man does.
    report=$(groff -k -Tutf8 -ww -man -z "$page" 2>&1) || report="failed: $report"
    e2e_check "groff -ww -man $name.$section${report:+: $report}" test -z "$report"
    e2e_check "$name($section) is of version $version" grep -q "^\.TH .* \"Kivo $version\"" "$page"
    e2e_check "$name($section) is named for what it tells of" \
        grep -q "^${name//./[.]} - " <(MANWIDTH=80 man -l "$page" 2>/dev/null | sed 's/^ *//')
done

e2e_finish
