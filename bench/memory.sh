#!/usr/bin/env bash
# Peak memory of kelvo-stats over a 1 MiB and a 1 GiB generated log with few
# distinct enemies. The reader holds one block and the statistics grow with
# the names in the log, not with its length, so both peaks should be close.
#
# Usage: bench/memory.sh [BUILD_DIR]   (default: build; a Release build)
# Needs about 1 GiB free in ${TMPDIR:-/tmp}; the logs are deleted afterwards.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
gen=$build/bench/kelvo-gen-log
stats=$build/tools/kelvo-stats
enemies=50

for exe in "$gen" "$stats"; do
  if [[ ! -x $exe ]]; then
    echo "memory.sh: $exe is missing; build the project first" >&2
    exit 1
  fi
done
if [[ ! -x /usr/bin/time ]]; then
  echo "memory.sh: /usr/bin/time is missing (apt-get install time)" >&2
  exit 1
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/kelvo-memory.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# Prints the peak resident set size in KiB of kelvo-stats --json over $1.
peak_kib() {
  local work
  # A fresh working directory: sales write Items.ini there.
  work=$(mktemp -d "$tmp/work.XXXXXX")
  (cd "$work" && /usr/bin/time -v "$stats" --json "$1" >/dev/null 2>"$tmp/time.txt") || {
    cat "$tmp/time.txt" >&2
    return 1
  }
  grep -F 'Maximum resident set size' "$tmp/time.txt" | awk '{print $NF}'
}

declare -A peak
for size in 1M 1G; do
  log=$tmp/log-$size.txt
  "$gen" "$size" "$enemies" "$log"
  bytes=$(stat -c %s "$log")
  peak[$size]=$(peak_kib "$log")
  printf '%-3s log: %12d bytes, %d enemies: max RSS %6d KiB\n' "$size" "$bytes" "$enemies" \
    "${peak[$size]}"
  rm -f "$log"
done
printf 'difference 1G - 1M: %d KiB\n' $((peak[1G] - peak[1M]))
