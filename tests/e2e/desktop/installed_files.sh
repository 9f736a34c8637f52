# SPDX-License-Identifier: MIT
# What the install gives the desktop: a menu entry and an autostart entry that pass
# desktop-file-validate without a hint and start the installed programs by their full paths, an
# AppStream metainfo file that appstreamcli accepts and whose launchable is that menu entry, and
# the program icon in the hicolor theme at 32, 64 and 128 pixels, the larger ones exact pixel
# doublings of the 32 x 32 picture.
source "$(dirname "$0")/../lib.sh"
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

e2e_check "appstreamcli validate --no-net" appstreamcli validate --no-net "$metainfo"
# validate-tree reads a system root, <root>/usr/share/...; it also finds the launchable's entry.
mkdir -p "$E2E_WORK/root"
ln -s "$prefix" "$E2E_WORK/root/usr"
e2e_check "appstreamcli validate-tree --no-net finds the launchable menu entry" \
    appstreamcli validate-tree --no-net "$E2E_WORK/root"

icon=$(entry_value "$menu" Icon)
e2e_check "both entries show the same icon ($icon)" \
    test "$(entry_value "$autostart" Icon)" = "$icon"
xpm=$(dirname "$0")/../../../icon/kivo.xpm
theme=$prefix/share/icons/hicolor
for scale in 1 2 4; do
    size=$((32 * scale))
    png=$theme/${size}x${size}/apps/$icon.png
    got=$(identify -format '%m %wx%h' "$png" 2>/dev/null || echo missing)
    e2e_check "hicolor ${size}x$size/apps/$icon.png is a $size x $size PNG ($got)" \
        test "$got" = "PNG ${size}x$size"
    # Every pixel, transparency included, is the program icon's pixel scaled by whole pixels.
    convert "$xpm" -scale "$((100 * scale))%" "$E2E_WORK/expected.png"
    differ=$(compare -metric AE "$png" "$E2E_WORK/expected.png" null: 2>&1) || true
    e2e_check "the ${size}x$size icon is the program icon, pixel for pixel ($differ differ)" \
        test "$differ" = 0
done

e2e_finish
