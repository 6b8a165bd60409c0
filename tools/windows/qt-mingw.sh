#!/bin/sh
# Prints the prefix of a Qt 6.4.2 (qtbase) for 64-bit Windows built with
# Debian's mingw-w64, getting one first when needed:
#   - $DUPFINDER_QT_MINGW, an installed prefix or a .tar.xz of one, when set;
#   - else the one built earlier into the cache folder;
#   - else it is built there from Debian's own qt6-base source (about 10
#     minutes), so that it matches the Qt of the Linux build.
# The cache folder is $DUPFINDER_CACHE, by default ~/.cache/veldaro-dupfinder.
# Messages go to stderr; stdout holds only the prefix.
set -eu
cd "$(dirname "$0")/../.."
repo=$(pwd)
cache="${DUPFINDER_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/veldaro-dupfinder}"
say() { echo "qt-mingw: $*" >&2; }
is_prefix() { [ -f "$1/lib/cmake/Qt6/qt.toolchain.cmake" ] && [ -f "$1/bin/Qt6Core.dll" ]; }

# A tree unpacked from a tarball is kept, and unpacked again only when the
# tarball changes.
from_tarball() {
    tarball=$(readlink -f "$1")
    dest="$cache/qt-from-tarball"
    stamp="$tarball $(stat -c '%s %Y' "$tarball")"
    if [ "$(cat "$dest.stamp" 2>/dev/null)" != "$stamp" ]; then
        say "unpacking $tarball"
        rm -rf "$dest" "$dest.stamp"
        mkdir -p "$dest"
        tar -C "$dest" -xJf "$tarball"
        echo "$stamp" > "$dest.stamp"
    fi
    for qtconfig in "$dest"/*/lib/cmake/Qt6/qt.toolchain.cmake "$dest"/lib/cmake/Qt6/qt.toolchain.cmake; do
        [ -f "$qtconfig" ] && { (cd "$(dirname "$qtconfig")/../../.." && pwd); return; }
    done
    say "no Qt prefix in $tarball"; exit 1
}

# The Debian source of the Linux build's Qt, cross-built once. Debian's source
# lacks src/3rdparty/wintab, hence no tablet events; the host tools (moc, rcc,
# uic) are Debian's own.
from_source() {
    prefix="$cache/qt-6.4.2-mingw64"
    src="$cache/qt-source"
    if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
    sh tools/install-missing.sh g++-mingw-w64-x86-64-posix cmake ninja-build qt6-base-dev \
        qt6-base-dev-tools xz-utils dpkg-dev >&2
    mkdir -p "$src"
    if [ ! -d "$src/qtbase-everywhere-src-6.4.2" ]; then
        if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
            sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
                | $SUDO tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
            $SUDO apt-get update -q >&2
        fi
        (cd "$src" && { apt-get source --download-only qt6-base=6.4.2+dfsg-10 \
            || apt-get source --download-only qt6-base; } >&2 \
            && tar -xJf qt6-base_6.4.2+dfsg.orig.tar.xz)
    fi
    say "building Qt for mingw-w64 into $prefix"
    cmake -S "$src/qtbase-everywhere-src-6.4.2" -B "$src/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$repo/tools/windows/toolchain-mingw64.cmake" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
        -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DINPUT_opengl=no \
        -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF -DFEATURE_tabletevent=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF >&2
    cmake --build "$src/build" >&2
    cmake --install "$src/build" >&2
    cp "$repo/tools/windows/toolchain-mingw64.cmake" "$prefix/"
    # The runtime the programs need beside them, as in a Qt for mingw.
    for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
        cp "$(x86_64-w64-mingw32-g++-posix -print-file-name=$dll)" "$prefix/bin/"
    done
    rm -rf "$src/build"
    touch "$prefix/.built"
}

# One build at a time unpacks or builds into the cache; the others wait.
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9

if [ -n "${DUPFINDER_QT_MINGW:-}" ]; then
    if [ -d "$DUPFINDER_QT_MINGW" ]; then
        is_prefix "$DUPFINDER_QT_MINGW" || { say "$DUPFINDER_QT_MINGW is no Qt prefix"; exit 1; }
        (cd "$DUPFINDER_QT_MINGW" && pwd)
    elif [ -f "$DUPFINDER_QT_MINGW" ]; then
        from_tarball "$DUPFINDER_QT_MINGW"
    else
        say "DUPFINDER_QT_MINGW=$DUPFINDER_QT_MINGW does not exist"; exit 1
    fi
elif [ -f "$cache/qt-6.4.2-mingw64/.built" ]; then
    echo "$cache/qt-6.4.2-mingw64"
else
    from_source
    echo "$cache/qt-6.4.2-mingw64"
fi
