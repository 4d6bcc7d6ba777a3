#!/usr/bin/env bash
# kelvo-stats --json against wc -l on the same realistic generated log
# (kelvo-gen-log --realistic): the log is read from the page cache by both,
# and each measured round runs wc -l and kelvo-stats back to back, so a
# shared machine's drift hits both alike. Prints the medians of wall time and
# of CPU time (user + system), the MB/s of each and the ratio stats/wc.
#
# The scratch folder is a player's folder: chat.log, an Items.ini and no
# maps/maps.ini. A first run starts without Items.ini and fills it with the
# values the log's sales teach (timed, printed on its own); the measured
# runs then find those values, as every later run of a player does.
#
# Usage: bench/stats_vs_wc.sh [SIZE [RUNS [BUILD_DIR]]]
#   SIZE as kelvo-gen-log takes it (default 200M), RUNS measured rounds
#   (default 5), BUILD_DIR a Release build (default build-rel, made with
#   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVO_BUILD_TESTS=OFF).
# Needs SIZE free in ${TMPDIR:-/tmp}; the folder is deleted afterwards.
set -euo pipefail

# Both on one CPU: the cores of a machine may differ in speed (big and
# little cores, or a VM's virtual CPUs that its host loads unevenly), and the
# ratio should not compare one core against another.
if [[ -z ${KELVO_BENCH_CPU:-} ]] && command -v taskset >/dev/null; then
  KELVO_BENCH_CPU=$(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')
  export KELVO_BENCH_CPU
  exec taskset -c "$KELVO_BENCH_CPU" "$0" "$@"
fi

root=$(cd "$(dirname "$0")/.." && pwd)
size=${1:-200M}
runs=${2:-5}
build=$(cd "${3:-$root/build-rel}" && pwd)
gen=$build/bench/kelvo-gen-log
stats=$build/tools/kelvo-stats
enemies=1000

for exe in "$gen" "$stats"; do
  if [[ ! -x $exe ]]; then
    echo "stats_vs_wc.sh: $exe is missing; build kelvo-stats and kelvo-gen-log first" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvo-stats-vs-wc.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$gen" --realistic "$size" "$enemies" chat.log
bytes=$(stat -c %s chat.log)
lines=$(wc -l <chat.log)

# Prints "WALL CPU" in seconds for one run of the command.
timed() {
  local TIMEFORMAT='%3R %3U %3S' t
  t=$({ time "$@" >/dev/null; } 2>&1)
  awk '{printf "%.3f %.3f\n", $1, $2 + $3}' <<<"$t"
}

cat chat.log >/dev/null # into the page cache for both
first=$(timed "$stats" --json chat.log)
keys=$(grep -c '=' Items.ini || true)
timed wc -l chat.log >/dev/null

wc_wall=() wc_cpu=() st_wall=() st_cpu=()
for ((i = 0; i < runs; i++)); do
  read -r w c < <(timed wc -l chat.log)
  wc_wall+=("$w") wc_cpu+=("$c")
  read -r w c < <(timed "$stats" --json chat.log)
  st_wall+=("$w") st_cpu+=("$c")
done

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
mbs() { awk -v b="$bytes" -v s="$1" 'BEGIN {printf "%.0f", (s > 0 ? b / s / 1e6 : 0)}'; }

ww=$(median "${wc_wall[@]}") wc=$(median "${wc_cpu[@]}")
sw=$(median "${st_wall[@]}") sc=$(median "${st_cpu[@]}")
echo "log: $bytes bytes, $lines lines, $enemies enemies (realistic); Items.ini: $keys values; runs: $runs; CPU: ${KELVO_BENCH_CPU:-any}"
echo "first kelvo-stats run, filling Items.ini: wall ${first% *} s, cpu ${first#* } s"
printf '%-22s wall %s s (%s MB/s)  cpu %s s (%s MB/s)\n' "wc -l:" "$ww" "$(mbs "$ww")" "$wc" \
  "$(mbs "$wc")"
printf '%-22s wall %s s (%s MB/s)  cpu %s s (%s MB/s)\n' "kelvo-stats --json:" "$sw" \
  "$(mbs "$sw")" "$sc" "$(mbs "$sc")"
awk -v sw="$sw" -v ww="$ww" -v sc="$sc" -v wc="$wc" 'BEGIN {
  printf "ratio kelvo-stats / wc -l: wall %.1f, cpu %.1f (goal: at most 10)\n",
    (ww > 0 ? sw / ww : 0), (wc > 0 ? sc / wc : 0) }'
echo "all runs, wall s: wc ${wc_wall[*]}; kelvo-stats ${st_wall[*]}"
