# SPDX-License-Identifier: MIT
# run_unprivileged.sh TEST [ARGUMENT...]: runs the test program TEST with its arguments as a user
# whom a folder's mode really stops, which root is not: as root, as nobody, from a copy in a
# folder that nobody can reach.
set -eu
if [ "$(id -u)" != 0 ]; then
    exec "$@"
fi
test=$1
shift
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp "$test" "$copy/"
chmod 755 "$copy"
cd "$copy"
runuser -u nobody -- env HOME="$copy" "$copy/$(basename "$test")" "$@"
