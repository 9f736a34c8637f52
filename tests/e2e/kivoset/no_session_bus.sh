# SPDX-License-Identifier: MIT
# Both installed programs where no session bus runs, as outside a desktop session: they start as
# quickly as where one runs, and start none (D-Bus would autolaunch one through dbus-launch for
# Qt's accessibility and platform theme, which outlives them, and for a user who cannot start one
# holds the dialog up for about 3 s).
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb 1280x720

# Root would be given a bus that nobody else gets, so as root the dialog runs as nobody, from a
# folder nobody can reach.
kivoset_reachable_prefix
owner=$KIVOSET_OWNER prefix=$KIVOSET_PREFIX user=$KIVOSET_USER
folder=$prefix/lib/kivo
e2e_write_settings "$folder/kivo.dat" "no bus" ""

# What this test starts carries this in its environment, and so would a bus its programs started:
# dbus-launch passes it on. Display numbers are reused, so a bus another program started for a
# display of the same number long ago says nothing.
export KIVO_E2E_RUN=$E2E_WORK

# autolaunched: the buses this test's programs started.
autolaunched() {
    local pid
    for pid in $(pgrep -x dbus-launch) $(pgrep -x dbus-daemon); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "KIVO_E2E_RUN=$E2E_WORK"; then
            echo "$pid"
        fi
    done
}

# dialog_start_ms: how long the dialog takes to show, in the current environment.
dialog_start_ms() {
    local start
    start=$(e2e_now_ms)
    kivoset_start "$prefix" "$owner" "$user"
    echo $(($(e2e_now_ms) - start))
    xdotool key ctrl+x
    kivoset_wait_end 3000
}

# Where a session bus runs: the one this test runs in (which nobody may not use).
with_bus=$(dialog_start_ms)
unset DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR
without_bus=$(dialog_start_ms)
# A second of leeway for a loaded machine; an autolaunch costs three.
e2e_check "without a session bus the dialog shows as soon ($without_bus ms, with one $with_bus ms)" \
    test "$without_bus" -le $((with_bus + 1000))

shot=$E2E_WORK/greeting.png
e2e_run_greeting_until "$shot" 1280x89+0+631:0000FF:51:1 -- "$folder/kivo"
e2e_check_ended_on_time "the greeting without a session bus"
e2e_check_shown "the greeting shows"
e2e_check "the programs started no bus ($(autolaunched | paste -sd ' '))" \
    test -z "$(autolaunched)"

e2e_finish
