#!/bin/sh
# Cross-builds the Windows program with Debian's mingw-w64 against a Qt for
# mingw-w64 (tools/windows/qt-mingw.sh says where it comes from), into
# $BUILD_DIR (build-windows), then
#   windows      - makes the installer and the portable archive there, and
#                  installs the 32-bit half of wine that runs the installer
#                  (packaging/check-windows-package.sh does, under wine)
#   windows-test - builds the tests too and runs them under wine with ctest
#   windows-test-build - builds the tests too, without running them
# Extra CMake arguments come from $CMAKE_ARGS.
set -e
cd "$(dirname "$0")/../.."
what="${1:-windows}"
BUILD_DIR="${BUILD_DIR:-build-windows}"

# The host's Qt tools (moc, rcc, uic) and the toolkit's Chinese texts come
# from Debian; makensis from nsis.
sh tools/install-missing.sh cmake ninja-build qt6-base-dev qt6-base-dev-tools qt6-translations-l10n \
    g++-mingw-w64-x86-64-posix wine wine64 nsis xz-utils
# The installer itself is a 32-bit program: wine needs its 32-bit half,
# which Debian keeps in its i386 architecture (install-missing.sh adds it).
if [ "$what" = windows ]; then sh tools/install-missing.sh wine32:i386; fi
qt="$(sh tools/windows/qt-mingw.sh)"

case "$what" in
    windows) tests=OFF ;;
    windows-test|windows-test-build) tests=ON ;;
    *) echo "usage: $0 windows|windows-test|windows-test-build" >&2; exit 2 ;;
esac
# Qt's toolchain file finds Qt wherever the prefix lies; ours names the
# compilers.
# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$(pwd)/tools/windows/toolchain-mingw64.cmake" \
    -DDUPFINDER_BUILD_TESTS="$tests" $CMAKE_ARGS
cmake --build "$BUILD_DIR"

cd "$BUILD_DIR"
case "$what" in
    windows)
        rm -f ./*-win64.exe ./*-win64.zip
        cpack
        ls -l ./*-win64.exe ./*-win64.zip ;;
    windows-test)
        ctest --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" ;;
    windows-test-build) ;;
esac
