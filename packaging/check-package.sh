#!/bin/sh
# Builds the Debian package in its own build folder and checks what a user
# would get from it: the files, the computed dependencies, a desktop entry
# that launchers accept, no bundled Qt, and a binary that starts.
#   sh packaging/check-package.sh [BUILD_DIR]
set -e
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build-pkg}"
APP_ID=veldaro-dupfinder

# desktop-file-validate, dpkg-shlibdeps (for CPACK_DEBIAN_PACKAGE_SHLIBDEPS),
# file; the toolkit's translations that the build embeds
sh tools/install-missing.sh desktop-file-utils dpkg-dev file qt6-translations-l10n

# CMAKE_ARGS: further options, as tools/build.sh takes them (CI: warnings as errors).
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDUPFINDER_BUILD_TESTS=OFF ${CMAKE_ARGS:-}
# The package carries only the program; the tests and tools need not be built.
cmake --build "$BUILD_DIR" --target dupfinder
rm -f "$BUILD_DIR"/*.deb
(cd "$BUILD_DIR" && cpack -G DEB)

fail() { echo "package check: $*" >&2; exit 1; }

set -- "$BUILD_DIR"/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one .deb in $BUILD_DIR, found: $*"
deb="$1"
echo "package: $deb"
dpkg-deb --info "$deb"

[ "$(dpkg-deb --field "$deb" Package)" = "$APP_ID" ] || fail "package name is not $APP_ID"
[ "$(dpkg-deb --field "$deb" Section)" = "utils" ] || fail "section is not utils"
[ -n "$(dpkg-deb --field "$deb" Maintainer)" ] || fail "no maintainer"
[ -n "$(dpkg-deb --field "$deb" Description)" ] || fail "no description"
# Empty or Qt-less Depends means dpkg-shlibdeps did not run on the binary.
dpkg-deb --field "$deb" Depends | grep -q 'libqt6widgets6' \
    || fail "Depends does not name libqt6widgets6: shlibdeps missing?"

root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
find "$root" -mindepth 1 | sed "s|^$root||" | sort

bin="$root/usr/bin/dupfinder"
[ -x "$bin" ] || fail "no executable usr/bin/dupfinder"
file -b "$bin" | grep -q '^ELF' || fail "usr/bin/dupfinder is not an ELF binary"
for size in 64 256; do
    icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/$APP_ID.png"
    [ -f "$icon" ] || fail "no ${size}x${size} icon"
    file -b "$icon" | grep -q "PNG image data, $size x $size" \
        || fail "${size}x${size} icon is $(file -b "$icon")"
done
# The system's Qt is a dependency; a bundled copy would shadow it.
if find "$root" -name 'libQt6*' -o -name 'qt.conf' | grep -q .; then
    fail "package bundles Qt files"
fi

# The toolkit's Chinese texts are built into the binary, not shipped or
# depended on.
if find "$root" -name '*.qm' | grep -q .; then
    fail "package carries translation files"
fi
dpkg-deb --field "$deb" Depends | grep -q 'qt6-translations' \
    && fail "Depends names qt6-translations"
# Resource names are stored as UTF-16 big-endian.
strings -e b "$bin" | grep -qx 'qtbase_zh_CN.qm' || fail "binary does not embed qtbase_zh_CN.qm"

entry="$root/usr/share/applications/$APP_ID.desktop"
[ -f "$entry" ] || fail "no desktop entry $APP_ID.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Exec)" = "dupfinder" ] || fail "Exec is '$(key Exec)', not plain dupfinder"
[ "$(key Icon)" = "$APP_ID" ] || fail "Icon is not $APP_ID"
[ "$(key Categories)" = "Utility;FileTools;" ] || fail "Categories is '$(key Categories)'"
key Name | grep -q '重复文件查找' || fail "Name is not the Chinese product name"
[ -n "$(key Comment)" ] || fail "no Comment"
# Without Path= the launcher starts the program in the home folder, where it
# keeps set.conf.
grep -q '^Path=' "$entry" && fail "desktop entry sets Path="

# The packaged binary starts and keeps running; it writes nothing until the
# settings dialog opens, so a throw-away working folder is enough.
mkdir "$root/cwd"
status=0
(cd "$root/cwd" && QT_QPA_PLATFORM=offscreen timeout 2 "$bin") || status=$?
[ "$status" -eq 124 ] || fail "packaged binary exited with $status within 2 s"

echo "package check: ok"
