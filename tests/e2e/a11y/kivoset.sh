# SPDX-License-Identifier: MIT
# The installed kivoset as a screen reader meets it: every control named, the labels related,
# the Tab cycle heard in order, the about box read once and closed with Enter on OK.
source "$(dirname "$0")/lib.sh"
a11y_init "$@"

a11y_dialog_fixture

e2e_check "a reader reads the dialog and the about box" \
    a11y_reader dialog "$prefix/bin/kivoset" "$pictures" "$speech" "$pictures/a.bmp"

e2e_finish
