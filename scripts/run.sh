#!/usr/bin/env bash
# Installs what is missing, builds, and runs Kelvo on the bundled sample log.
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
cd "$run_dir"
exec ../release/tools/kelvo-stats "$@" chat.log
