#!/bin/sh
# Sets up a fresh Debian 12 machine (only what is missing), builds, and then
#   run  - starts the program
#   test - runs the whole test suite with ctest
# Extra CMake arguments come from $CMAKE_ARGS, the build folder from $BUILD_DIR.
set -e
cd "$(dirname "$0")/.."
what="${1:-run}"
BUILD_DIR="${BUILD_DIR:-build}"

packages="cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools libgl-dev"
# The interface is Chinese; without a CJK font its texts show as empty boxes.
if [ "$what" = run ]; then packages="$packages fonts-noto-cjk"; fi
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q $missing
fi

# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" $CMAKE_ARGS
cmake --build "$BUILD_DIR"

case "$what" in
    run)  exec "$BUILD_DIR/app/dupfinder" ;;
    test) cd "$BUILD_DIR" && QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" ctest --output-on-failure -j "$(nproc)" ;;
    *)    echo "usage: $0 run|test" >&2; exit 2 ;;
esac
