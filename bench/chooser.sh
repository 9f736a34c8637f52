#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The picture chooser with big folders, under Xvfb at 1280x720, measured from outside the
# process, for folders of 0, 10,000, 100,000 and 1,000,000 empty .jpg files:
# - on screen: kivoset started in the folder, until its dialog is on screen (bench/firstpixel
#   waits for the navy path label); the 0 row is an ordinary start, the ratio is to it;
# - open: kivoset started in the folder's parent, the folder opened from the folder list by
#   keyboard, until the file list shows names (bench/folderopen), and the longest time a key
#   waited to show meanwhile (Up and Down in the folder list, one after the other).
# Medians of $runs runs (3 for the million).
#   bench/chooser.sh          builds a Release build in build-bench/ and measures it
#   bench/chooser.sh PREFIX   measures the kivoset installed under PREFIX instead (another
#                             version, for figures before and after)
# A run that has not finished after 60 s counts as 60000 ms. The folders are made once in
# build-bench/folders (the million takes about a minute). Needs what scripts/setup --tests
# installs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
runs=5
sizes=(0 10000 100000 1000000)
source "$root/tests/e2e/lib.sh"

build_tools() {
    mkdir -p "$build"
    cc -O2 -o "$build/firstpixel" "$root/bench/firstpixel.c" -lxcb
    cc -O2 -o "$build/folderopen" "$root/bench/folderopen.c" -lxcb -lxcb-xtest
}

build_programs() {
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$build" -j "$(nproc)" >/dev/null
    rm -rf "$build/prefix"
    cmake --install "$build" --prefix "$build/prefix" >/dev/null
}

# make_folder COUNT: $build/folders/COUNT/files holding COUNT empty .jpg files.
make_folder() {
    local folder=$build/folders/$1/files
    mkdir -p "$folder"
    (($(find "$folder" -maxdepth 1 -name '*.jpg' | wc -l) == $1)) && return 0
    /usr/bin/python3 - "$folder" "$1" <<'EOF'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    os.close(os.open(f"{folder}/IMG_{i:07d}.jpg", os.O_CREAT | os.O_WRONLY, 0o644))
EOF
}

# median FILE COLUMN
median() {
    sort -n -k "$2" "$1" | awk -v column="$2" '{ v[NR] = $column }
        END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# on_screen COUNT: one run, "MS" appended to $E2E_WORK/screen-COUNT.
on_screen() {
    local ms
    if ms=$("$build/firstpixel" -t Kivo...Set -c 000080 -d 8 -s 300 -w 60000 -- \
        env -C "$build/folders/$1/files" "$kivoset" 2>/dev/null); then
        echo "${ms%% *}" >>"$E2E_WORK/screen-$1"
    else
        echo 60000 >>"$E2E_WORK/screen-$1"
    fi
}

# open_folder COUNT: one run, "MS HELD_MS" appended to $E2E_WORK/open-COUNT.
open_folder() {
    env -C "$build/folders/$1" timeout -k 2 120 "$kivoset" >/dev/null 2>&1 &
    local pid=$! window result empty=
    if ! window=$(e2e_wait_window 60000 --name '^Kivo\.\.\.Set$'); then
        echo "60000 -" >>"$E2E_WORK/open-$1"
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        return
    fi
    sleep 0.5
    xdotool windowfocus --sync "$window"
    (($1 > 0)) || empty=-e
    if result=$(timeout 90 "$build/folderopen" $empty "$window"); then
        echo "${result% *}" >>"$E2E_WORK/open-$1"
    else
        echo "60000 -" >>"$E2E_WORK/open-$1"
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

main() {
    local prefix
    if (($# == 1)); then
        prefix=$(cd "$1" && pwd)
    elif (($# == 0)); then
        build_programs
        prefix=$build/prefix
    else
        echo "usage: bench/chooser.sh [PREFIX]" >&2
        exit 2
    fi
    kivoset=$prefix/lib/kivo/kivoset
    build_tools
    local size run count
    for size in "${sizes[@]}"; do
        make_folder "$size"
    done
    e2e_init "$prefix" "$build/work-chooser"
    e2e_start_xvfb 1280x720
    # No settings file: the path label shows the program folder, the preview stays empty.
    rm -f "$prefix/lib/kivo/kivo.dat"

    for size in "${sizes[@]}"; do
        count=$runs
        ((size < 1000000)) || count=3
        for ((run = 0; run < count; ++run)); do
            on_screen "$size"
            on_screen 0
            open_folder "$size"
        done
    done

    echo "kivoset ($prefix), medians"
    printf '%-10s %12s %8s %10s %14s\n' files "on screen ms" "vs 0" "open ms" "longest held ms"
    local ordinary
    ordinary=$(median "$E2E_WORK/screen-0" 1)
    for size in "${sizes[@]}"; do
        local screen open held
        screen=$(median "$E2E_WORK/screen-$size" 1)
        open=$(median "$E2E_WORK/open-$size" 1)
        held=$(awk '$2 != "-" { if ($2 > m) m = $2 } END { print m == "" ? "-" : m }' \
            "$E2E_WORK/open-$size")
        printf '%-10s %12s %8s %10s %14s\n' "$size" "$screen" \
            "$(awk -v a="$screen" -v b="$ordinary" 'BEGIN { printf "%.2f", a / b }')" "$open" "$held"
    done
}

main "$@"
