#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each of them on its seed corpus.
# Usage: scripts/fuzz.sh [brief|long|RUNS] [target...]
#   brief (default): 30 seconds per target, as CI runs it
#   long:            ten million inputs per target
#   RUNS:            that many inputs per target
# Found inputs go to the build folder, never into the committed seeds; a crash leaves its input there too.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TAVRINO_FUZZ_DIR:-$root/build/fuzz}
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

command -v clang++ >/dev/null || { echo "clang++ is missing (apt-get install clang libclang-rt-14-dev)" >&2; exit 1; }
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTAVRINO_WERROR=ON -DTAVRINO_BUILD_FUZZERS=ON -DTAVRINO_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target fuzz_interval fuzz_wave fuzz_answer

for target in "${targets[@]}"; do
    found="$build/found/$target"
    mkdir -p "$found" "$build/crashes"
    echo "== fuzz_$target ${limit[*]}"
    # Qt warns on odd input in some conversions; the checks abort on their own, so its messages are noise.
    QT_LOGGING_RULES='*=false' "$build/fuzz/fuzz_$target" "${limit[@]}" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$build/crashes/$target-" "$found" "$root/fuzz/corpus/$target" 2>"$build/$target.log" \
        || { tail -n 60 "$build/$target.log"; echo "fuzz_$target failed; the input is in $build/crashes" >&2; exit 1; }
    grep -E '^(Done|stat::number_of_executed_units)' "$build/$target.log"
done
