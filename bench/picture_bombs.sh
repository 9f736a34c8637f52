#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Picture bombs, small files that claim huge pictures, as the saved picture of both programs
# under Xvfb at 1280x720: each program's peak memory (GNU time's maximum resident set), its CPU
# time, and what it printed. kivo ends by itself; kivoset is ended once its CPU time has stood
# still for a second (30 s at most), its preview decoded or given up. The bombs are
# tests/e2e/make_picture_bombs.py's.
#   bench/picture_bombs.sh          builds a Release build in build-bench/ and measures it
#   bench/picture_bombs.sh PREFIX   measures the programs installed under PREFIX instead
#                                   (another version, for figures before and after)
# Needs what scripts/setup --tests installs.
set -euo pipefail

source "$(dirname "$0")/lib.sh"

# cpu_ticks PID: the process's user and system time so far, in clock ticks.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo -
}

# measure PROGRAM: one run of PROGRAM ("kivo" or "kivoset") with the saved picture; prints
# "PEAK_MB CPU_S PRINTED_BYTES".
measure() {
    local program=$folder/$1 log=$E2E_WORK/$1.log times=$E2E_WORK/$1.time
    if [[ $1 == kivo ]]; then
        /usr/bin/time -f '%M %U %S' -o "$times" "$program" >"$log" 2>&1 || true
    else
        /usr/bin/time -f '%M %U %S' -o "$times" "$program" >"$log" 2>&1 &
        local timer=$! pid='' before after deadline
        deadline=$(($(e2e_now_ms) + 30000))
        until pid=$(pgrep -P "$timer" -x kivoset); do
            sleep 0.05
        done
        e2e_wait_window 10000 --name '^Kivo\.\.\.Set$' >/dev/null || true
        before=$(cpu_ticks "$pid")
        while (($(e2e_now_ms) < deadline)); do
            sleep 1
            after=$(cpu_ticks "$pid")
            [[ $after != "$before" ]] || break
            before=$after
        done
        kill -TERM "$pid" 2>/dev/null || true
        wait "$timer" || true
    fi
    tail -n 1 "$times" | awk -v printed="$(stat -c %s "$log")" \
        '{ printf "%d %.2f %d\n", $1 / 1024, $2 + $3, printed }'
}

main() {
    bench_prefix "$@"
    folder=$prefix/lib/kivo
    e2e_init "$prefix" "$build/work-bombs"
    e2e_start_xvfb 1280x720
    export XDG_RUNTIME_DIR=$E2E_WORK/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    local pictures=$E2E_WORK/pictures
    mkdir -p "$pictures"
    python3 "$root/tests/e2e/make_picture_bombs.py" "$pictures"

    echo "kivo and kivoset ($prefix)"
    printf '%-10s %9s %7s %8s %12s %7s %8s\n' file "kivo MB" "CPU s" printed "kivoset MB" "CPU s" \
        printed
    local bomb
    for bomb in text.png stray.jpg bomb.svgz bomb.png bomb.jpg bomb.gif bomb.bmp; do
        e2e_write_settings "$folder/kivo.dat" "bomb" "$pictures/$bomb"
        printf '%-10s %9s %7s %8s %12s %7s %8s\n' "$bomb" $(measure kivo) $(measure kivoset)
    done
    rm -f "$folder/kivo.dat"
    e2e_stop_xvfb
}

main "$@"
