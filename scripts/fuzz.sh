#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets (the fuzz preset, in build/presets/fuzz), replays their committed corpus as
# tests, then fuzzes all of them at once, each starting from its corpus.
# Usage: scripts/fuzz.sh [brief|long|RUNS] [target...]
#   brief (default): 30 seconds per target, as CI runs it
#   long:            ten million inputs per target
#   RUNS:            that many inputs per target
# Found inputs go to the build folder, never into the committed corpus; a crash leaves its input there too.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/presets/fuzz
mode=${1:-brief}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(interval wave answer)

case "$mode" in
brief) limit=(-max_total_time=30) ;;
long) limit=(-runs=10000000) ;;
*[!0-9]*) echo "usage: $0 [brief|long|RUNS] [interval|wave|answer...]" >&2; exit 2 ;;
*) limit=(-runs="$mode") ;;
esac

"$root/scripts/setup.sh" packages
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz -j "$(nproc)"

pids=()
for target in "${targets[@]}"; do
    mkdir -p "$build/found/$target" "$build/crashes"
    # Qt warns on odd input in some conversions; the checks abort on their own, so its messages are noise.
    QT_LOGGING_RULES='*=false' "$build/fuzz/fuzz_$target" "${limit[@]}" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$build/crashes/$target-" "$build/found/$target" "$root/fuzz/corpus/$target" \
        2>"$build/$target.log" &
    pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    echo "== fuzz_$target ${limit[*]}"
    if wait "${pids[$i]}"; then
        grep -E '^(Done|stat::number_of_executed_units)' "$build/$target.log"
    else
        tail -n 60 "$build/$target.log"
        echo "fuzz_$target failed; the input is in $build/crashes" >&2
        failed=1
    fi
done
exit $failed
