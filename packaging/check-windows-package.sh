#!/bin/sh
# Builds the Windows installer and portable archive in their own build folder
# and checks what a user would get from them: exactly the files the programs
# need, a window program without a console and a console dupscan, their
# version records and manifests; then, under wine in a fresh prefix, a silent
# install, the installed dupscan.exe on a small tree, the installed
# dupfinder.exe started (offscreen, then on its own platform plugin under
# Xvfb) and closed, a silent uninstall, and nothing left behind.
#   sh packaging/check-windows-package.sh [BUILD_DIR]
set -e
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build-winpkg}"
NAME=veldaro-dupfinder-1.0.1-win64
PRODUCT="Veldaro重复文件查找软件"

# Xvfb and xwininfo: the program's window on the platform plugin it ships.
sh tools/install-missing.sh xvfb x11-utils
# Also installs the 32-bit wine that runs the (32-bit) installer.
BUILD_DIR="$BUILD_DIR" sh tools/build.sh windows
installer="$BUILD_DIR/$NAME.exe"
archive="$BUILD_DIR/$NAME.zip"

fail() { echo "windows package check: $*" >&2; exit 1; }
[ -f "$installer" ] || fail "no $installer"
[ -f "$archive" ] || fail "no $archive"
ls -l "$installer" "$archive"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
expected="$work/expected"
cat > "$expected" <<'EOT'
Qt6Core.dll
Qt6Gui.dll
Qt6Widgets.dll
dupfinder.exe
dupscan.exe
libgcc_s_seh-1.dll
libstdc++-6.dll
libwinpthread-1.dll
platforms/qwindows.dll
styles/qwindowsvistastyle.dll
EOT
files_of() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

# The archive: one top folder holding exactly those files.
cmake -E make_directory "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$(cd - >/dev/null && readlink -f "$archive")")
[ "$(ls "$work/zip")" = "$NAME" ] || fail "the archive's top folder is not $NAME: $(ls "$work/zip")"
files_of "$work/zip/$NAME" | diff -u "$expected" - || fail "the archive holds other files"

# The programs: a window program and a console program, each with its icon,
# manifest and version record (strings in a version record are UTF-16).
dir="$work/zip/$NAME"
subsystem() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^Subsystem[[:space:]]*[0-9a-f]*[[:space:]]*//p'; }
[ "$(subsystem "$dir/dupfinder.exe")" = "(Windows GUI)" ] || fail "dupfinder.exe is not a window program"
[ "$(subsystem "$dir/dupscan.exe")" = "(Windows CUI)" ] || fail "dupscan.exe is not a console program"
utf16() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 | tr -d ' \n'; }
holds() { od -An -tx1 -v "$1" | tr -d ' \n' | grep -q "$2"; }
for exe in dupfinder dupscan; do
    for text in "FileDescription" "$PRODUCT" "1.0.1"; do
        holds "$dir/$exe.exe" "$(utf16 "$text")" || fail "$exe.exe has no version text '$text'"
    done
    for text in '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>' \
        'PerMonitorV2' 'Microsoft.Windows.Common-Controls'; do
        grep -qF "$text" "$dir/$exe.exe" || fail "$exe.exe's manifest lacks $text"
    done
done

# A small tree for the installed dupscan.exe, made first so that its files
# are older than the two seconds the search leaves out by the time it runs.
tree="$work/tree"
mkdir -p "$tree/a" "$tree/b/sub"
printf 'same text\n' > "$tree/a/one.txt"
printf 'same text\n' > "$tree/b/one copy.txt"
head -c 70000 /dev/zero | tr '\0' 'x' > "$tree/a/two.bin"
cp "$tree/a/two.bin" "$tree/b/sub/two.bin"
printf 'only here\n' > "$tree/b/alone.txt"

# A fresh prefix, and no WINEPATH: the installed folder must hold everything.
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH
wineboot -i >/dev/null 2>&1
wineserver -w
programs="$WINEPREFIX/drive_c/Program Files/$PRODUCT"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$PRODUCT.lnk"
key='\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\veldaro-dupfinder\]'

wine "$installer" /S
wineserver -w
[ -d "$programs" ] || fail "nothing installed in C:/Program Files/$PRODUCT"
{ cat "$expected"; echo Uninstall.exe; } | LC_ALL=C sort | diff -u - "$(files_of "$programs" > "$work/installed"; echo "$work/installed")" \
    || fail "the installed folder holds other files"
[ -f "$shortcut" ] || fail "no Start-menu entry $PRODUCT.lnk"
# It starts the program in the user's home folder, where set.conf can be
# written.
holds "$shortcut" "$(utf16 "%USERPROFILE%")" || fail "the Start-menu entry does not start in %USERPROFILE%"
grep -q "$key" "$WINEPREFIX/system.reg" || fail "no uninstaller registered in the 64-bit registry"
sed -n "/$key/,/^\$/p" "$WINEPREFIX/system.reg" | grep -q '^"UninstallString"=' \
    || fail "the registered uninstaller has no UninstallString"

# The installed dupscan.exe finds the two groups, in collection order, and
# writes their paths in Windows form.
wine "$programs/dupscan.exe" "$tree" > "$work/groups" || fail "installed dupscan.exe failed"
tr -d '\r' < "$work/groups" > "$work/groups.txt"
printf 'H\t%s\nM\t%s\nH\t%s\nM\t%s\n' "$tree/a/one.txt" "$tree/b/one copy.txt" \
    "$tree/a/two.bin" "$tree/b/sub/two.bin" | tr '/' '\\' | diff -u - "$work/groups.txt" \
    || fail "installed dupscan.exe gave other groups"

# The installed dupfinder.exe starts and keeps running until it is closed.
# The offscreen platform comes from the Qt it was built with (wine passes QT_
# variables as WINEQT_); a missing DLL would end it at once.
qt_prefix="$(sed -n 's|^Qt6_DIR:[A-Z]*=\(.*\)/lib/cmake/Qt6$|\1|p' "$BUILD_DIR/CMakeCache.txt")"
mkdir "$work/cwd"
WINEQT_QPA_PLATFORM=offscreen WINEQT_QPA_PLATFORM_PLUGIN_PATH="Z:$qt_prefix/plugins/platforms" \
    setsid sh -c 'cd "$1" && exec wine "$2"' sh "$work/cwd" "$programs/dupfinder.exe" &
started=$!
sleep 8
kill -0 "$started" 2>/dev/null || { wait "$started" || true; fail "installed dupfinder.exe ended within 8 s"; }
kill -KILL "-$started" 2>/dev/null || true
wait "$started" 2>/dev/null || true
wineserver -w

# With a display, it starts on the platform and style plugins it was
# installed with, and shows its window.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.2; done
DISPLAY=":$(cat "$work/display")"
export DISPLAY
setsid sh -c 'cd "$1" && exec wine "$2"' sh "$work/cwd" "$programs/dupfinder.exe" &
started=$!
shown=""
for _ in $(seq 60); do
    if xwininfo -root -tree 2>/dev/null | grep -qF "\"$PRODUCT v1.0.1\""; then shown=yes; break; fi
    kill -0 "$started" 2>/dev/null || break
    sleep 0.5
done
kill -KILL "-$started" 2>/dev/null || true
wait "$started" 2>/dev/null || true
wineserver -w
kill "$xvfb"
wait "$xvfb" 2>/dev/null || true
unset DISPLAY
[ -n "$shown" ] || fail "installed dupfinder.exe showed no window \"$PRODUCT v1.0.1\" within 30 s"

# The uninstaller copies itself away and runs from there; wineserver -w waits
# for it.
wine "$programs/Uninstall.exe" /S
wineserver -w
[ ! -e "$programs" ] || fail "left behind: $(files_of "$programs" | tr '\n' ' ')"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is left behind"
! grep -q "$key" "$WINEPREFIX/system.reg" || fail "the uninstaller is still registered"

echo "windows package check: ok"
