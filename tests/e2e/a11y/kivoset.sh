# SPDX-License-Identifier: MIT
# The installed kivoset as a screen reader meets it: every control named, the labels related,
# the Tab cycle heard in order, the about box read once and closed with Enter on OK.
source "$(dirname "$0")/lib.sh"
a11y_init "$@"

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"
pictures=$E2E_WORK/pictures
mkdir -p "$pictures"
convert -size 40x30 xc:'#FF0000' "$pictures/a.bmp"
convert -size 40x30 xc:'#0000FF' "$pictures/b.jpg"
speech="今日もいい日"
e2e_write_settings "$prefix/lib/kivo/kivo.dat" "$speech" "$pictures/a.bmp"

e2e_check "a reader reads the dialog and the about box" \
    a11y_reader dialog "$prefix/bin/kivoset" "$pictures" "$speech" "$pictures/a.bmp"

e2e_finish
