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

# The help texts name the files in use: beside the program when its folder
# is writable (always so for root), else in the user's configuration.
chmod a-w "$root/bin"
settings="$scratch/config/kelvo/kelvo.ini"
[ -w "$root/bin" ] && settings="$root/bin/kelvo.ini"
"$root/bin/kelvo" --help | grep -qxF "Settings file: $settings" ||
  fail "kelvo --help does not name $settings: $("$root/bin/kelvo" --help | tail -3)"
chmod u+w "$root/bin"
"$root/bin/kelvo-stats" --help | grep -q "^Item value file: $scratch/elsewhere/Items.ini\$" ||
  fail "kelvo-stats --help does not name the item value file"
echo "install layout ok"
