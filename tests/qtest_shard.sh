# SPDX-License-Identifier: MIT
# qtest_shard.sh TEST SHARD SHARDS: runs part SHARD (1 to SHARDS) of the Qt Test program TEST:
# every SHARDS-th of its rows (a test function with its data tag, or one without data), so that
# the parts of a test that waits in real time run side by side.
set -euo pipefail
test=$1
shard=$2
shards=$3
# "Class function tag" becomes "function:tag", as the program takes it back.
mapfile -t rows < <("$test" -datatags | sed -n 's/^[^ ]* //; s/ /:/; /./p')
if ((${#rows[@]} == 0)); then
    echo "qtest_shard.sh: $test lists no test function" >&2
    exit 1
fi
part=()
for ((row = shard - 1; row < ${#rows[@]}; row += shards)); do
    part+=("${rows[row]}")
done
# Named nothing, the program would run everything.
((${#part[@]} > 0)) || exit 0
exec "$test" "${part[@]}"
