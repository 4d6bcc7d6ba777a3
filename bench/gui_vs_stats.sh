#!/usr/bin/env bash
# Parse-all in the desktop program against the headless report on the same
# generated log: the "Total time: " the program logs, next to the wall time
# of kelvo-stats. Usage: bench/gui_vs_stats.sh [SIZE [ENEMIES [RUNS]]]
# (defaults 256M, 1000 distinct enemies, 3 runs each; medians are printed).
set -euo pipefail
cd "$(dirname "$0")/.."
size=${1:-256M}
enemies=${2:-1000}
runs=${3:-3}
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target kelvo kelvo-stats kelvo-gen-log >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/kelvo-gen-log" "$size" "$enemies" "$work/chat.log"
cp -r data/maps "$work/"
cd "$work"
# A first run of each writes the item values the log teaches into Items.ini,
# so that the measured runs do the same work.
"$OLDPWD/$build/tools/kelvo-stats" --json chat.log >/dev/null

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
stats=()
gui=()
for ((i = 0; i < runs; i++)); do
  start=$(date +%s%N)
  "$OLDPWD/$build/tools/kelvo-stats" --json chat.log >/dev/null
  stats+=($(( ($(date +%s%N) - start) / 1000000 )))
  line=$(QT_QPA_PLATFORM=offscreen "$OLDPWD/$build/kelvo" --print-log --quit-after-parse chat.log |
    grep '^Total time: ')
  gui+=("${line#Total time: }")
done
s=$(printf '%s\n' "${stats[@]}" | median)
g=$(printf '%s\n' "${gui[@]}" | median)
bytes=$(stat -c %s chat.log)
echo "log: $bytes bytes, $enemies enemies; runs: $runs"
echo "kelvo-stats (wall):         ${stats[*]} ms, median $s ms"
echo "kelvo parse-all (Total time): ${gui[*]} ms, median $g ms"
awk -v g="$g" -v s="$s" 'BEGIN {printf "ratio GUI/stats: %.2f (goal: at most 1.5)\n", g / s}'
