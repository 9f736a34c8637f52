# SPDX-License-Identifier: MIT
# The installed kivoset with the accessibility bus stuck (its daemon stopped, the screen reader
# flags on): the dialog still shows within 2 s and answers the keyboard, Ctrl+X ending it at
# once. (kivoset.sh: with the bus answering, a reader reads it.)
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../kivoset/lib.sh"
a11y_init "$@"

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"
kivoset_ordinary_start "$prefix"
e2e_write_settings "$prefix/lib/kivo/kivo.dat" "今日もいい日" ""

# A bus that accepts connections and never answers holds Qt's accessibility bridge in a call
# without a time limit. Qt finds the bus on the X root window, where the launcher puts its
# address, or else asks the launcher, as on Wayland.
daemon=$(a11y_bus_daemon)
for found in "on the root window" "from the launcher"; do
    [[ $found == "on the root window" ]] || xprop -root -remove AT_SPI_BUS
    kill -STOP "$daemon"
    kivoset_start "$prefix" "$E2E_WORK"
    e2e_check "the bus found $found and stuck: the dialog shows within 2 s (after $KIVOSET_SHOWN_MS ms; an ordinary start: $KIVOSET_ORDINARY_MS ms)" \
        test "$KIVOSET_SHOWN_MS" -le 2000
    # The text box shows its text selected: the program handles its keys.
    e2e_check "... and answers the keyboard" kivoset_text_selected
    xdotool key ctrl+x
    kivoset_wait_end_at_once
    e2e_check "... and Ctrl+X ends it at once (exit $KIVOSET_EXIT after $KIVOSET_ENDED_AFTER_MS ms)" \
        test "$KIVOSET_EXIT" -eq 0
    kill -CONT "$daemon"
done

e2e_finish
