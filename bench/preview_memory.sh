#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# kivoset's memory after looking at many pictures, under Xvfb at 1280x720: kivoset started in a
# folder of $count pictures (animated GIFs, photos, large PNGs and picture bombs, in turn), and
# Down pressed in the file list once every $interval_ms, each press a new preview, most given up
# before they are decoded. Its resident memory (VmRSS) once the dialog has shown its first
# preview, and 2 s after the last press; its peak (VmHWM) and threads then.
#   bench/preview_memory.sh          builds a Release build in build-bench/ and measures it
#   bench/preview_memory.sh PREFIX   measures the kivoset installed under PREFIX instead
#                                    (another version, for figures before and after)
# Needs what scripts/setup --tests installs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
count=624
interval_ms=100
source "$root/tests/e2e/kivoset/lib.sh"

build_programs() {
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$build" -j "$(nproc)" >/dev/null
    rm -rf "$build/prefix"
    cmake --install "$build" --prefix "$build/prefix" >/dev/null
}

# make_pictures FOLDER: $count pictures in FOLDER, made once (hard links of four).
make_pictures() {
    local folder=$1
    (($(find "$folder" -maxdepth 1 -type f 2>/dev/null | wc -l) == count)) && return 0
    rm -rf "$folder"
    mkdir -p "$folder/originals"
    local originals=$folder/originals
    convert -size 480x360 xc:red xc:green xc:blue xc:yellow xc:cyan xc:magenta -set delay 5 \
        -loop 0 "$originals/animated.gif"
    convert -size 3000x2000 plasma:fractal -quality 90 "$originals/photo.jpg"
    convert -size 2000x2000 gradient:red-blue "$originals/large.png"
    python3 "$root/tests/e2e/make_picture_bombs.py" "$originals"
    local kinds=(animated.gif photo.jpg large.png bomb.png)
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
    local prefix
    if (($# == 1)); then
        prefix=$(cd "$1" && pwd)
    elif (($# == 0)); then
        build_programs
        prefix=$build/prefix
    else
        echo "usage: bench/preview_memory.sh [PREFIX]" >&2
        exit 2
    fi
    make_pictures "$build/previews"
    e2e_init "$prefix" "$build/work-previews"
    e2e_start_xvfb 1280x720
    rm -f "$prefix/lib/kivo/kivo.dat"
    kivoset_start "$prefix" "$build/previews"
    pid=$(pgrep -P "$KIVOSET_PID" -x kivoset)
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
    kivoset_wait_end 3000
    e2e_stop_xvfb
}

main "$@"
