# SPDX-License-Identifier: MIT
# The installed kivo as a screen reader meets it: a window named for what it is, the speech line
# and the date as labels, the speech line announced when the greeting shows; and the greeting
# still ends on time when the accessibility bus stops answering.
source "$(dirname "$0")/lib.sh"
a11y_init "$@"

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"
speech="おはようございます！ Have a wonderful day."
e2e_write_settings "$prefix/lib/kivo/kivo.dat" "$speech" ""

e2e_check "a reader reads and hears the greeting" \
    a11y_reader greeting "$prefix/bin/kivo" "$E2E_WORK" "$speech"

# A bus that accepts connections and never answers holds Qt's accessibility bridge in a call
# without a time limit.
daemon=$(a11y_bus_daemon)
kill -STOP "$daemon"
e2e_run_greeting "$E2E_WORK/stuck-bus.png" "$prefix/bin/kivo"
kill -CONT "$daemon"
e2e_check "with the accessibility bus stuck the greeting still shows" \
    test "$(e2e_count "$E2E_WORK/stuck-bus.png" 1280x89+0+631 0000FF 20%)" -gt 0
e2e_check_ended_on_time "with the accessibility bus stuck"

e2e_finish
