#!/usr/bin/env bash
# Takes a picture of every page after parsing the sample log, under a
# virtual X server, into docs/screenshots/ (or the folder given): at the
# window's default size, and in a large window as <page>-large.png.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshots}")
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)"

run_dir=build/screenshot-run
rm -rf "$run_dir"
cp -r data "$run_dir"
cd "$run_dir"
xvfb-run -a -s "-screen 0 1280x1024x24" ../release/kelvo --screenshots "$out" chat.log
# The same pages in a large window, as *-large.png.
large=$(mktemp -d)
xvfb-run -a -s "-screen 0 1280x1024x24" ../release/kelvo --size 1000x760 --screenshots "$large" chat.log
for f in "$large"/*.png; do mv "$f" "$out/$(basename "$f" .png)-large.png"; done
rmdir "$large"
ls "$out"
