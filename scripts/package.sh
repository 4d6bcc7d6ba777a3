#!/usr/bin/env bash
# Builds Kelvo in release mode and packs it as a Debian package into
# build/package/package/ (kelvo_<version>_<arch>.deb). Install it with
#   sudo apt install ./build/package/package/kelvo_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVO_BUILD_TESTS=OFF \
  -DKELVO_BUILD_BENCH=OFF
cmake --build build/package -j "$(nproc 2>/dev/null || echo 2)"
(cd build/package && cpack -G DEB)
ls build/package/package/*.deb
