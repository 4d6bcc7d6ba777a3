#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR under an unusual prefix and
# checks the layout, the desktop files, and that the installed program finds
# its shipped data from anywhere.
# usage: install_test.sh BUILD_DIR CMAKE
set -euo pipefail
build=$1 cmake=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=/opt/kelvo-test
DESTDIR="$scratch/root" "$cmake" --install "$build" --prefix "$prefix" >/dev/null
root="$scratch/root$prefix"

fail() { echo "FAIL: $*" >&2; exit 1; }
for f in bin/kelvo bin/kelvo-stats share/kelvo/chat.log share/kelvo/maps/maps.ini \
         share/kelvo/xmldata/mobs_todp.xtr share/applications/org.kelvo.Kelvo.desktop \
         share/icons/hicolor/scalable/apps/org.kelvo.Kelvo.svg \
         share/metainfo/org.kelvo.Kelvo.metainfo.xml; do
  [ -e "$root/$f" ] || fail "missing $prefix/$f"
done
# The key helper, when mingw-w64 built it, where the installed kelvo looks.
if [ -e "$build/kelvo-keyhelper.exe" ]; then
  [ -e "$root/lib/kelvo/kelvo-keyhelper.exe" ] || fail "missing $prefix/lib/kelvo/kelvo-keyhelper.exe"
fi
# Nothing lands outside the prefix.
[ "$(ls "$scratch/root")" = opt ] || fail "files outside the prefix: $(ls "$scratch/root")"

desktop-file-validate "$root/share/applications/org.kelvo.Kelvo.desktop"
appstreamcli validate --no-net "$root/share/metainfo/org.kelvo.Kelvo.metainfo.xml" >/dev/null ||
  appstreamcli validate --no-net "$root/share/metainfo/org.kelvo.Kelvo.metainfo.xml"
grep -q '^Exec=kelvo --user-data' "$root/share/applications/org.kelvo.Kelvo.desktop" ||
  fail "the menu entry does not start kelvo --user-data"

# Started from the menu: the data folder is made with the shipped maps, and
# the sample log parses there; a second start keeps the player's maps.
mkdir -p "$scratch/home" "$scratch/elsewhere"
cd "$scratch/elsewhere"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
export QT_QPA_PLATFORM=offscreen
timeout 120 "$root/bin/kelvo" --user-data --quit-after-parse "$root/share/kelvo/chat.log" \
  >/dev/null 2>"$scratch/err" || { cat "$scratch/err" >&2; fail "kelvo --user-data failed"; }
[ -f "$scratch/data/kelvo/maps/maps.ini" ] || fail "the shipped maps were not copied"
cmp -s "$scratch/data/kelvo/maps/maps.ini" "$root/share/kelvo/maps/maps.ini" ||
  fail "maps.ini differs from the shipped one"
[ -z "$(ls -A "$scratch/elsewhere")" ] || fail "files were written to the start folder"
echo "; mine" > "$scratch/data/kelvo/maps/maps.ini"
timeout 120 "$root/bin/kelvo" --user-data --quit-after-parse "$root/share/kelvo/chat.log" \
  >/dev/null 2>&1 || fail "second start failed"
[ "$(cat "$scratch/data/kelvo/maps/maps.ini")" = "; mine" ] || fail "the player's maps were replaced"

# Settings go to the user's configuration, not beside the installed program
# (whose folder is writable here), and the help texts name what is in use:
# the data folder for --user-data, a kelvo.ini beside the program when a
# portable copy has one.
[ -f "$scratch/config/kelvo/kelvo.ini" ] || fail "no settings in \$XDG_CONFIG_HOME/kelvo"
[ ! -e "$root/bin/kelvo.ini" ] || fail "settings were written beside the installed program"
help() { "$root/bin/kelvo" "$@" --help; }
help | grep -qxF "Settings file: $scratch/config/kelvo/kelvo.ini" ||
  fail "kelvo --help does not name the user's settings file: $(help | tail -3)"
help | grep -qxF "Items.ini, maps/ and the mob cache are kept in the working folder $scratch/elsewhere." ||
  fail "kelvo --help does not name the working folder: $(help | tail -3)"
help --user-data |
  grep -qxF "Items.ini, maps/ and the mob cache are kept in the data folder $scratch/data/kelvo." ||
  fail "kelvo --user-data --help does not name the data folder: $(help --user-data | tail -3)"
: > "$root/bin/kelvo.ini"
help | grep -qxF "Settings file: $root/bin/kelvo.ini" ||
  fail "kelvo --help does not name the portable settings file: $(help | tail -3)"
rm "$root/bin/kelvo.ini"
"$root/bin/kelvo-stats" --help | grep -q "^Item value file: $scratch/elsewhere/Items.ini\$" ||
  fail "kelvo-stats --help does not name the item value file"
echo "install layout ok"
