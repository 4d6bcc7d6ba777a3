#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kelvo on the bundled sample
# log; without a display it prints the headless report (kelvo-stats) instead.
# The sample data is copied to a scratch folder first, because parsing writes
# item values learnt from merchant sales back to Items.ini.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)"

run_dir=build/sample-run
rm -rf "$run_dir"
cp -r data "$run_dir"
# The mob store's transformation files, found relative to the working folder.
cp -r xmldata "$run_dir/xmldata"
cd "$run_dir"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ../release/kelvo "$@" chat.log
fi
echo "No display: the headless report of the sample log follows." >&2
exec ../release/tools/kelvo-stats "$@" chat.log
