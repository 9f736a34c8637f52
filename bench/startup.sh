#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up benchmark under Xvfb at 1920x1080, measured from outside the process by
# bench/firstpixel (process start to the first frame showing the picture, and peak memory),
# medians of $runs runs (BENCH_RUNS, default 21), on a bare X session and with
# XDG_CURRENT_DESKTOP=GNOME.
#   bench/startup.sh          kivo, for a 1920x1080 and a 12000x9000 JPEG, and a 12000x9000 one
#                             stored sideways with the EXIF orientation 6, as phones store
#                             upright photos; feh -F on the two upright files where feh is
#                             installed, runs alternated; then the 1920x1080 JPEG with
#                             XDG_CURRENT_DESKTOP=KDE and XFCE, from a cold page cache, and a
#                             3840x2160 JPEG on a 3840x2160 screen
#   bench/startup.sh formats  kivo and feh -F, runs alternated, for large photos in every
#                             format: 8000x6000 PNG, 6000x4000 interlaced PNG, 8000x6000 BMP and
#                             GIF, 12000x9000 progressive JPEG
#   bench/startup.sh kivoset  kivoset, until its dialog is on screen and until it shows the
#                             picture preview, for the JPEGs and the pictures of "formats"
#   bench/startup.sh xfwm4    kivo and feh -F for the 1920x1080 JPEG on three X servers side by
#                             side, runs alternated: a bare one, and two running xfwm4 with
#                             xfce4-panel along the top, without and with xfwm4's compositor; the
#                             pixel watched lies in the panel's strip, so it counts only once the
#                             greeting covers the panel; with bench/mapfull, the least an X
#                             client can do to map such a window, for what the window manager
#                             alone costs
# Builds a Release build in build-bench/ and measures the installed programs. Needs what
# scripts/setup --tests installs; the GNOME figures mean something only where
# qt6-gtk-platformtheme (GNOME's Qt theme) is installed. A picture that never shows counts as
# "never".
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
runs=${BENCH_RUNS:-21}
source "$root/tests/e2e/lib.sh"

build_programs() {
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$build" -j 4 >/dev/null
    rm -rf "$build/prefix"
    cmake --install "$build" --prefix "$build/prefix" >/dev/null
    cc -O2 -o "$build/firstpixel" "$root/bench/firstpixel.c" -lxcb
    cc -O2 -o "$build/evict" "$root/bench/evict.c"
    cc -O2 -o "$build/mapfull" "$root/bench/mapfull.c" -lxcb
}

# make_picture FILE WIDTHxHEIGHT MARKER [OPTION...]: a photo-like picture (a grainy fractal
# landscape, so it decodes like a photo, not like flat colour) with a magenta rectangle MARKER
# ("x0,y0 x1,y1") to look for, in the format that FILE's name ends in, written with
# ImageMagick's OPTIONs (-interlace PNG: Adam7; -interlace JPEG: progressive). A FILE ending
# in -6.jpg is tagged with the EXIF orientation 6, as phones store upright photos: the stored
# picture turned a quarter clockwise shows. Kept between runs: a 12000x9000 one takes over a
# minute, as ImageMagick's policy sends so large a picture to its disk cache (in memory where
# /dev/shm is there).
make_picture() {
    [[ -s $1 ]] && return 0
    local file=$1 width=${2%x*} height=${2#*x} marker=$3
    local made=$file.tmp.${file##*.}
    shift 3
    [[ ! -d /dev/shm ]] || export MAGICK_TEMPORARY_PATH=/dev/shm
    convert -seed 7 -size "$((width / 5))x$((height / 5))" plasma:fractal \
        -attenuate 0.4 +noise Gaussian -resize "${width}x${height}!" \
        -fill '#FF00FF' -draw "rectangle $marker" -alpha off -depth 8 -quality 90 "$@" "$made"
    [[ $file != *-6.jpg ]] || tag_orientation_6 "$made"
    mv "$made" "$file"
}

# tag_orientation_6 JPEG: adds an EXIF segment holding the orientation 6 alone (ImageMagick 6
# writes none into a JPEG that had no EXIF data) after the JFIF segment that ImageMagick writes
# first. The segment: APP1 of 34 bytes, "Exif" and two zero bytes, a big-endian TIFF header
# whose first IFD holds one entry (tag 0x0112, type SHORT, one value: 6) and no next IFD.
tag_orientation_6() {
    [[ $(head -c 4 "$1" | od -An -tx1 | tr -d ' ') == ffd8ffe0 ]] ||
        { echo "bench: $1 does not start with a JFIF segment" >&2; exit 1; }
    {
        head -c 20 "$1"
        printf '\xff\xe1\x00\x22Exif\x00\x00MM\x00\x2a\x00\x00\x00\x08'
        printf '\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00\x00\x00\x00\x00'
        tail -c +21 "$1"
    } >"$1.tagged"
    mv "$1.tagged" "$1"
}

# measure NAME FIRSTPIXEL_ARGS... -- COMMAND...: one run; appends "ms kB" to $E2E_WORK/NAME
# ("never kB" when the colour never showed).
measure() {
    local name=$1
    shift
    "$build/firstpixel" "$@" >>"$E2E_WORK/$name" || :
}

# median FILE COLUMN: "never" when at least half the runs never showed the colour.
median() {
    awk -v column="$2" '{ print $column == "never" ? 1e12 : $column }' "$1" | sort -g |
        awk '{ v[NR] = $1 }
        END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              if (m >= 1e12) print "never"; else print m }'
}

# ratio NAME BASELINE: the ratio of the median times.
ratio() {
    awk -v a="$(median "$E2E_WORK/$1" 1)" -v b="$(median "$E2E_WORK/$2" 1)" \
        'BEGIN { printf "%.2f", a / b }'
}

# row DESKTOP PICTURE PROGRAM NAME [BASELINE]: a line of the table from the runs recorded under
# NAME; with BASELINE, also the ratio of the median times, NAME's to BASELINE's.
row() {
    local ms kb base ratio=
    ms=$(median "$E2E_WORK/$4" 1)
    kb=$(median "$E2E_WORK/$4" 2)
    if [[ -n ${5:-} ]]; then
        base=$(median "$E2E_WORK/$5" 1)
        ratio=-
        [[ $ms == never || $base == never ]] || ratio=$(ratio "$4" "$5")
    fi
    printf '%-10s %-26s %-8s %8s %8.0f %7s\n' "$1" "$2" "$3" "$ms" \
        "$(awk -v kb="$kb" 'BEGIN { print kb / 1024 }')" "$ratio"
}

# header WHAT: the table's title, WHAT being the moment measured, and its column heads.
header() {
    echo "$1, from process start, and peak memory: medians of $runs runs"
    printf '%-10s %-26s %-8s %8s %8s %7s\n' desktop picture program ms "peak MB" "vs feh"
}

# kivo draws the picture's top-left corner at its own size; feh -F scales a picture larger
# than the screen down to fit and centres it. Screen 250,10 lies in the marker for both:
# picture pixel 250,10 for kivo and, for the 12000x9000 one, about 83,83 for feh. The phone
# photo ("-6": stored 12000x9000, orientation 6) has its marker at the stored bottom-left
# corner, at the top-left only once turned upright; it is kivo's alone, as feh -F does not turn
# photos.
bench_kivo() {
    local folder=$E2E_PREFIX/lib/kivo pictures=$build/pictures have_feh=
    mkdir -p "$pictures"
    make_picture "$pictures/1920x1080.jpg" 1920x1080 "0,0 400,120"
    make_picture "$pictures/12000x9000.jpg" 12000x9000 "0,0 400,120"
    make_picture "$pictures/12000x9000-6.jpg" 12000x9000 "0,8599 120,8999"
    command -v feh >/dev/null && have_feh=yes

    header "First frame with the picture on screen"
    local desktop size run
    for desktop in bare GNOME; do
        for size in 1920x1080 12000x9000 12000x9000-6; do
            local picture=$pictures/$size.jpg kivo=kivo-$desktop-$size feh=
            [[ -z $have_feh || $size == *-6 ]] || feh=feh-$desktop-$size
            e2e_write_settings "$folder/kivo.dat" "おはようございます！ Have a wonderful day." "$picture"
            local env=(env)
            [[ $desktop == bare ]] || env+=(XDG_CURRENT_DESKTOP=GNOME)
            for ((run = 0; run < runs; ++run)); do
                measure "$kivo" -p 250,10 -c FF00FF -s 4000 -- "${env[@]}" "$folder/kivo"
                [[ -z $feh ]] ||
                    measure "$feh" -p 250,10 -c FF00FF -s 300 -- "${env[@]}" feh -F "$picture"
            done
            if [[ -n $feh ]]; then
                row "$desktop" "$size" kivo "$kivo" "$feh"
                row "$desktop" "$size" "feh -F" "$feh"
            else
                row "$desktop" "$size" kivo "$kivo"
            fi
        done
    done
}

# bench_side_by_side DESKTOP PICTURE_NAME PICTURE [cold]: a kivo row and a feh -F row for
# PICTURE, with XDG_CURRENT_DESKTOP=DESKTOP unless it is "bare", runs alternated; with "cold",
# before each run the files that program reads are dropped from the page cache.
bench_side_by_side() {
    local folder=$E2E_PREFIX/lib/kivo desktop=$1 picture=$3 cold=${4:-} run
    local kivo=kivo-$1-$2$cold feh=feh-$1-$2$cold env=(env)
    [[ $desktop == bare ]] || env+=(XDG_CURRENT_DESKTOP="$desktop")
    e2e_write_settings "$folder/kivo.dat" "おはようございます！ Have a wonderful day." "$picture"
    local kivo_command=("${env[@]}" "$folder/kivo") feh_command=("${env[@]}" feh -F "$picture")
    if [[ -n $cold ]]; then
        files_read "$kivo.files" "${kivo_command[@]}"
        files_read "$feh.files" "${feh_command[@]}"
    fi
    for ((run = 0; run < runs; ++run)); do
        [[ -z $cold ]] || evict_files "$kivo.files"
        measure "$kivo" -p 250,10 -c FF00FF -s 4000 -- "${kivo_command[@]}"
        [[ -z $cold ]] || evict_files "$feh.files"
        measure "$feh" -p 250,10 -c FF00FF -s 300 -- "${feh_command[@]}"
    done
    row "$desktop${cold:+ cold}" "$2" kivo "$kivo" "$feh"
    row "$desktop${cold:+ cold}" "$2" "feh -F" "$feh"
}

# files_read NAME COMMAND...: lists in $E2E_WORK/NAME the regular files that COMMAND opens or
# executes in one run (its binary, libraries, plugins, configuration, fonts, the picture). Every
# path tried counts: strace may cut the result of another thread's call off the line.
files_read() {
    local name=$1
    shift
    # The greeting lives three seconds; its accessibility bridge may start a session bus then,
    # which strace would follow and wait for.
    (timeout -s KILL 8 strace -f -qq -e trace=openat,execve -o "$E2E_WORK/$name.strace" "$@" \
        >/dev/null 2>&1) 2>/dev/null || true
    sed -n 's/^[0-9]* *\(openat(AT_FDCWD, \|execve(\)"\([^"]*\)".*/\2/p' \
        "$E2E_WORK/$name.strace" | sort -u | while read -r file; do
        [[ ! -f $file || $file == /proc/* || $file == /sys/* ]] || echo "$file"
    done >"$E2E_WORK/$name"
}

# evict_files NAME: drops the files listed in $E2E_WORK/NAME from the page cache.
evict_files() {
    xargs -d '\n' "$build/evict" <"$E2E_WORK/$1"
}

# The same JPEG with the other desktops' environments and from a cold page cache, then a screen
# and a picture of 3840x2160 (its marker in the same place).
bench_kivo_more() {
    [[ -n $(command -v feh) ]] || return 0
    local pictures=$build/pictures desktop
    for desktop in KDE XFCE; do
        bench_side_by_side "$desktop" 1920x1080 "$pictures/1920x1080.jpg"
    done
    command -v strace >/dev/null || { echo "bench: no strace, no cold start figures" >&2; return 0; }
    for desktop in bare GNOME; do
        bench_side_by_side "$desktop" 1920x1080 "$pictures/1920x1080.jpg" cold
    done
    make_picture "$pictures/3840x2160.jpg" 3840x2160 "0,0 400,120"
    e2e_stop_xvfb
    e2e_start_xvfb 3840x2160
    bench_side_by_side bare 3840x2160 "$pictures/3840x2160.jpg"
}

# The photos of every format: the marker is the picture's top-left tenth each way, which holds
# screen 250,10 for kivo (picture pixel 250,10) and for feh -F (scaled to fit and centred: for
# the 8000x6000 ones about picture pixel 55,55), and which covers some 200 pixels of the
# dialog's preview. pictures_of_formats prints their paths, making those that are missing.
pictures_of_formats() {
    local pictures=$build/pictures
    mkdir -p "$pictures"
    make_picture "$pictures/8000x6000.png" 8000x6000 "0,0 799,599"
    make_picture "$pictures/6000x4000-interlaced.png" 6000x4000 "0,0 599,399" -interlace PNG
    make_picture "$pictures/8000x6000.bmp" 8000x6000 "0,0 799,599"
    make_picture "$pictures/8000x6000.gif" 8000x6000 "0,0 799,599"
    make_picture "$pictures/12000x9000-progressive.jpg" 12000x9000 "0,0 1199,899" -interlace JPEG
    printf '%s\n' "$pictures"/{8000x6000.png,6000x4000-interlaced.png,8000x6000.bmp} \
        "$pictures"/{8000x6000.gif,12000x9000-progressive.jpg}
}

bench_formats() {
    local folder=$E2E_PREFIX/lib/kivo list
    command -v feh >/dev/null || { echo "bench: feh is not installed" >&2; exit 1; }
    list=$(pictures_of_formats)
    mapfile -t list <<<"$list"

    header "First frame with the picture on screen"
    local desktop picture run
    for desktop in bare GNOME; do
        for picture in "${list[@]}"; do
            local base=${picture##*/} kivo feh
            kivo=kivo-$desktop-$base feh=feh-$desktop-$base
            e2e_write_settings "$folder/kivo.dat" "おはようございます！ Have a wonderful day." "$picture"
            local env=(env)
            [[ $desktop == bare ]] || env+=(XDG_CURRENT_DESKTOP=GNOME)
            for ((run = 0; run < runs; ++run)); do
                measure "$kivo" -p 250,10 -c FF00FF -s 4000 -- "${env[@]}" "$folder/kivo"
                measure "$feh" -p 250,10 -c FF00FF -s 300 -w 30000 -- "${env[@]}" feh -F "$picture"
            done
            row "$desktop" "$base" kivo "$kivo" "$feh"
            row "$desktop" "$base" "feh -F" "$feh"
        done
    done
}

# kivoset's dialog stretches the whole picture into its preview, so for the JPEGs the marker is
# the middle of the picture, and firstpixel waits for the window "Kivo...Set" to hold it. The
# dialog counts as on screen once its navy path label is.
bench_kivoset() {
    local folder=$E2E_PREFIX/lib/kivo pictures=$build/pictures list
    [[ -x $folder/kivoset ]] || { echo "bench: no kivoset built" >&2; exit 1; }
    mkdir -p "$pictures"
    make_picture "$pictures/1920x1080-middle.jpg" 1920x1080 "640,360 1280,720"
    make_picture "$pictures/12000x9000-middle.jpg" 12000x9000 "4000,3000 8000,6000"
    list=$(pictures_of_formats)
    mapfile -t list <<<"$list"
    list=("$pictures/1920x1080-middle.jpg" "$pictures/12000x9000-middle.jpg" "${list[@]}")

    header "The dialog on screen (dialog), and with its preview (preview)"
    local desktop picture run
    for desktop in bare GNOME; do
        for picture in "${list[@]}"; do
            local base=${picture##*/} dialog preview
            dialog=dialog-$desktop-$base preview=preview-$desktop-$base
            e2e_write_settings "$folder/kivo.dat" "おはようございます！" "$picture"
            local env=(env)
            [[ $desktop == bare ]] || env+=(XDG_CURRENT_DESKTOP=GNOME)
            for ((run = 0; run < runs; ++run)); do
                measure "$dialog" -t Kivo...Set -c 000080 -d 8 -s 0 -- "${env[@]}" "$folder/kivoset"
                measure "$preview" -t Kivo...Set -c FF00FF -s 200 -w 5000 -- "${env[@]}" "$folder/kivoset"
            done
            row "$desktop" "$base" dialog "$dialog"
            row "$desktop" "$base" preview "$preview"
        done
    done
}

# xfwm4_session [XFWM4_OPTION...]: a further Xvfb running xfwm4 and xfce4-panel on a session bus
# of their own, all in one process group; sets DISPLAY to it once the panel holds its strip.
xfwm4_groups=()
xfwm4_servers=()
xfwm4_stop() {
    local pid
    for pid in "${xfwm4_groups[@]}" "${xfwm4_servers[@]}"; do
        kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
    done
}
xfwm4_session() {
    local log=$E2E_WORK/xfwm4.log
    e2e_start_xvfb 1920x1080
    xfwm4_servers+=("$e2e_xvfb_pid")
    e2e_xvfb_pid=
    # shellcheck disable=SC2016
    HOME=$E2E_WORK/home setsid dbus-run-session -- \
        bash -c 'xfwm4 "$@" & xfce4-panel & wait' xfwm4 "$@" >>"$log" 2>&1 &
    xfwm4_groups+=($!)
    local deadline=$(($(e2e_now_ms) + 20000))
    until xprop -root _NET_WORKAREA 2>/dev/null | grep -q '= 0, [1-9]'; do
        if (($(e2e_now_ms) > deadline)); then
            echo "bench: xfwm4 and xfce4-panel did not start:" >&2
            cat "$log" >&2
            exit 1
        fi
        sleep 0.1
    done
    sleep 1
}

# The same runs on three servers, alternated: bare, xfwm4 without its compositor, and xfwm4 as it
# comes, compositing. 250,10 lies in the marker and in the panel's strip.
bench_xfwm4() {
    local folder=$E2E_PREFIX/lib/kivo pictures=$build/pictures picture run desktop
    command -v feh >/dev/null || { echo "bench: needs feh" >&2; exit 1; }
    mkdir -p "$pictures" "$E2E_WORK/home"
    picture=$pictures/1920x1080.jpg
    make_picture "$picture" 1920x1080 "0,0 400,120"
    e2e_write_settings "$folder/kivo.dat" "おはようございます！ Have a wonderful day." "$picture"
    trap xfwm4_stop EXIT
    local -A displays
    e2e_start_xvfb 1920x1080
    xfwm4_servers+=("$e2e_xvfb_pid")
    e2e_xvfb_pid=
    displays[bare]=$DISPLAY
    xfwm4_session --compositor=off
    displays[xfwm4]=$DISPLAY
    xfwm4_session
    displays[xfwm4+c]=$DISPLAY
    local order=(bare xfwm4 xfwm4+c)
    header "First frame with the picture on screen; bare X, xfwm4, xfwm4 compositing, side by side"
    for ((run = 0; run < runs; ++run)); do
        for desktop in "${order[@]}"; do
            DISPLAY=${displays[$desktop]} measure "kivo-$desktop" -p 250,10 -c FF00FF -s 4000 -- \
                "$folder/kivo"
            DISPLAY=${displays[$desktop]} measure "feh-$desktop" -p 250,10 -c FF00FF -s 300 -- \
                feh -F "$picture"
            DISPLAY=${displays[$desktop]} measure "mapfull-$desktop" -p 250,10 -c FF00FF -s 300 -- \
                "$build/mapfull"
        done
    done
    for desktop in "${order[@]}"; do
        row "$desktop" 1920x1080 kivo "kivo-$desktop" "feh-$desktop"
        row "$desktop" 1920x1080 "feh -F" "feh-$desktop"
        row "$desktop" - mapfull "mapfull-$desktop"
    done
    for desktop in xfwm4 xfwm4+c; do
        printf '%s / bare: kivo %s, feh -F %s; mapfull +%s ms\n' "$desktop" \
            "$(ratio "kivo-$desktop" kivo-bare)" "$(ratio "feh-$desktop" feh-bare)" \
            "$(awk -v a="$(median "$E2E_WORK/mapfull-$desktop" 1)" \
                -v b="$(median "$E2E_WORK/mapfull-bare" 1)" 'BEGIN { printf "%.1f", a - b }')"
    done
}

main() {
    local mode=${1:-kivo}
    if [[ $mode != kivo && $mode != formats && $mode != kivoset && $mode != xfwm4 ]]; then
        echo "usage: bench/startup.sh [formats | kivoset | xfwm4]" >&2
        exit 2
    fi
    build_programs
    e2e_init "$build/prefix" "$build/work"
    if [[ $mode == xfwm4 ]]; then
        bench_xfwm4
        return
    fi
    e2e_start_xvfb 1920x1080
    "bench_$mode"
    [[ $mode != kivo ]] || bench_kivo_more
}

main "$@"
