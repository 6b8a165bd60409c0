#!/bin/sh
# Builds one libFuzzer target of tests/fuzz with CMake, clang, ASan and UBSan
# into $FUZZ_BUILD_DIR (default build-fuzz, kept between runs), and prints the
# path of the program. Messages go to stderr; extra CMake arguments come from
# $CMAKE_ARGS.
#   tests/fuzz/build.sh enginefuzzer|settingsfuzzer
set -e
cd "$(dirname "$0")/../.."
target="$1"

# Only what is missing, as on a fresh Debian 12 machine.
sh tools/install-missing.sh clang-14 libclang-rt-14-dev cmake ninja-build qt6-base-dev qt6-base-dev-tools >&2

cxx="${CXX_FUZZ:-clang++-14}"
build="${FUZZ_BUILD_DIR:-build-fuzz}"
# -O1 -g: fast enough to fuzz, stacks still readable. No benchmarks.
# shellcheck disable=SC2086
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE= \
    -DCMAKE_CXX_FLAGS="-g -O1" -DDUPFINDER_SANITIZE=address,undefined \
    -DDUPFINDER_BUILD_FUZZERS=ON -DDUPFINDER_BUILD_BENCH=OFF -DDUPFINDER_BUILD_TESTS=ON $CMAKE_ARGS >&2
cmake --build "$build" --target "$target" >&2
echo "$(cd "$build" && pwd)/tests/fuzz/$target"
