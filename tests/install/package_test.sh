#!/usr/bin/env bash
# Packs the build as a Debian package, unpacks it with dpkg -x into a
# scratch folder and runs the programs from there.
# usage: package_test.sh BUILD_DIR CPACK
set -euo pipefail
build=$1 cpack=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && "$cpack" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$scratch"/out/kelvo_*.deb)
[ "$(dpkg-deb -f "$deb" Package)" = kelvo ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6keychain1 libcurl4 libx11-6; do
  grep -q "$lib" <<<"$depends" || fail "$lib missing from Depends: $depends"
done

dpkg -x "$deb" "$scratch/root"
if [ -e "$build/kelvo-keyhelper.exe" ]; then
  [ -e "$scratch/root/usr/lib/kelvo/kelvo-keyhelper.exe" ] || fail "the key helper is not packed"
fi
cd "$scratch"
"$scratch/root/usr/bin/kelvo" --version | grep -q '^kelvo ' || fail "kelvo --version"
"$scratch/root/usr/bin/kelvo-stats" --json "$scratch/root/usr/share/kelvo/chat.log" >"$scratch/report.json"
grep -q '"experience"' "$scratch/report.json" || { head -c 400 "$scratch/report.json"; fail "no report"; }
echo "package ok: $(basename "$deb")"
