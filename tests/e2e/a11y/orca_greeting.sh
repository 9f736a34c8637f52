# SPDX-License-Identifier: MIT
# The installed kivo under Orca, with Orca's own transcript of what it speaks: the speech line
# and the date when the greeting shows.
source "$(dirname "$0")/lib.sh"
a11y_init "$@"

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"
speech="おはようございます！ Have a wonderful day."
e2e_write_settings "$prefix/lib/kivo/kivo.dat" "$speech" ""

a11y_start_orca
env -C "$E2E_WORK" timeout -k 2 20 "$prefix/bin/kivo" >"$E2E_WORK/kivo.log" 2>&1 &
kivo=$!
a11y_step greeting "$(date +%m-%d-%Y)"
e2e_check "the speech line and today's date are spoken as the greeting shows" \
    a11y_said greeting "notification $speech" "$(date +%m-%d-%Y)"
wait "$kivo" || true
e2e_finish
