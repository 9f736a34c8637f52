# SPDX-License-Identifier: MIT
# Shared by the bench scripts that measure installed programs, on top of the end-to-end tests'
# lib.sh: root (the source tree) and build (build-bench/ in it).
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-bench
source "$root/tests/e2e/kivoset/lib.sh"

# bench_prefix [PREFIX]: sets prefix to PREFIX, or, without one, to a Release build installed
# in build-bench/prefix, built first.
bench_prefix() {
    if (($# == 1)); then
        prefix=$(cd "$1" && pwd)
    elif (($# == 0)); then
        cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
        cmake --build "$build" -j "$(nproc)" >/dev/null
        rm -rf "$build/prefix"
        cmake --install "$build" --prefix "$build/prefix" >/dev/null
        prefix=$build/prefix
    else
        echo "usage: $0 [PREFIX]" >&2
        exit 2
    fi
}
