#!/bin/sh
# Sets up a fresh Debian 12 machine (only what is missing), builds, and then
#   run  - starts the program
#   test - runs the whole test suite with ctest
#   build - only builds (what test needs, without running it)
#   windows, windows-test, windows-test-build - the Windows program, see
#          tools/windows/build.sh
# Extra CMake arguments come from $CMAKE_ARGS, the build folder from $BUILD_DIR.
set -e
cd "$(dirname "$0")/.."
what="${1:-run}"
case "$what" in
    windows|windows-test|windows-test-build) exec sh tools/windows/build.sh "$what" ;;
esac
BUILD_DIR="${BUILD_DIR:-build}"

# qt6-translations-l10n: the toolkit's Chinese texts, built into the program.
packages="cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n"
# The interface is Chinese; without a CJK font its texts show as empty boxes.
if [ "$what" = run ]; then packages="$packages fonts-noto-cjk"; fi
# The tests start a D-Bus session bus of their own (a file manager's stand-in).
case "$what" in test|build) packages="$packages dbus-daemon" ;; esac
# shellcheck disable=SC2086
sh tools/install-missing.sh $packages

# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" $CMAKE_ARGS
cmake --build "$BUILD_DIR"

case "$what" in
    run)  exec "$BUILD_DIR/app/dupfinder" ;;
    build) ;;
    test) cd "$BUILD_DIR" && QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" ctest --output-on-failure -j "$(nproc)" ;;
    *)    echo "usage: $0 run|test|build|windows|windows-test|windows-test-build" >&2; exit 2 ;;
esac
