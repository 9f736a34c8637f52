#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# kivoset's memory after looking at many pictures, under Xvfb at 1280x720: kivoset started in a
# folder of $count pictures (animated GIFs, progressive photos, large PNGs and picture bombs, in
# turn), and Down pressed in the file list once every $interval_ms, each press a new preview,
# the slower ones given up before they are decoded. Its resident memory (VmRSS) once the dialog
# has shown its first preview, and 2 s after the last press; its peak (VmHWM) and threads then.
#   bench/preview_memory.sh          builds a Release build in build-bench/ and measures it
#   bench/preview_memory.sh PREFIX   measures the kivoset installed under PREFIX instead
#                                    (another version, for figures before and after)
# Needs what scripts/setup --tests installs.
set -euo pipefail

count=624
interval_ms=250
source "$(dirname "$0")/lib.sh"

# make_pictures FOLDER: $count pictures in FOLDER, made once (hard links of four).
make_pictures() {
    local folder=$1
    (($(find "$folder" -maxdepth 1 -type f 2>/dev/null | wc -l) == count)) && return 0
    rm -rf "$folder"
    mkdir -p "$folder/originals"
    local originals=$folder/originals
    convert -size 480x360 xc:red xc:green xc:blue xc:yellow xc:cyan xc:magenta -set delay 5 \
        -loop 0 "$originals/animated.gif"
    # libjpeg holds a progressive photo's coefficients whole: some 140 MB for this one.
    convert -size 6000x4000 gradient:red-blue -attenuate 0.3 +noise Uniform -interlace JPEG \
        -quality 90 "$originals/progressive.jpg"
    convert -size 2000x2000 gradient:red-blue "$originals/large.png"
    python3 "$root/tests/e2e/make_picture_bombs.py" "$originals"
    # Not the bombs that only other readers took in: an older kivoset took gigabytes for each,
    # and kept decoding those given up.
    local kinds=(animated.gif progressive.jpg large.png bomb.png bomb.jpg bomb.gif)
    local i
    for ((i = 0; i < count; ++i)); do
        local kind=${kinds[i % ${#kinds[@]}]}
        ln "$originals/$kind" "$folder/$(printf '%04d' "$i")-$kind"
    done
}

# status FIELD: the field of kivoset's /proc status, in MB (Threads as it is).
status() {
    awk -v field="$1:" '$1 == field { print field == "Threads:" ? $2 : int($2 / 1024) }' \
        "/proc/$pid/status"
}

main() {
    bench_prefix "$@"
    make_pictures "$build/previews"
    e2e_init "$prefix" "$build/work-previews"
    e2e_start_xvfb 1280x720
    rm -f "$prefix/lib/kivo/kivo.dat"
    # Not kivoset_start, whose program ends after 20 s.
    env -C "$build/previews" "$prefix/bin/kivoset" >"$E2E_WORK/kivoset.log" 2>&1 &
    pid=$!
    local window
    window=$(e2e_wait_window 10000 --name '^Kivo\.\.\.Set$')
    xdotool windowfocus --sync "$window"
    # To the file list, its first picture picked.
    xdotool key Tab Tab Down
    sleep 2
    local before threads_before
    before=$(status VmRSS) threads_before=$(status Threads)
    local i
    for ((i = 1; i < count; ++i)); do
        xdotool key Down
        sleep "$(awk -v ms="$interval_ms" 'BEGIN { print ms / 1000 }')"
    done
    sleep 2
    echo "kivoset ($prefix), $count previews, one every $interval_ms ms"
    printf '%-22s %8s %8s\n' "" before after
    printf '%-22s %8s %8s\n' "resident MB" "$before" "$(status VmRSS)"
    printf '%-22s %8s %8s\n' "peak MB" "" "$(status VmHWM)"
    printf '%-22s %8s %8s\n' threads "$threads_before" "$(status Threads)"
    xdotool key ctrl+x
    wait "$pid" || true
    e2e_stop_xvfb
}

main "$@"
