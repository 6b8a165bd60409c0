#!/bin/sh
# Builds jdupes for 64-bit Windows with Debian's mingw-w64, from Debian 12's
# own source package (1.21.3): the Windows peer of bench/peers --windows. It is
# a peer for benchmarks only and never part of the program.
#
#   sh bench/windows/build-jdupes.sh OUT_DIR   -> OUT_DIR/jdupes.exe
#
# Needs a deb-src line in apt's sources (tools/windows/qt-mingw.sh adds one)
# and g++-mingw-w64-x86-64-posix. Run the result as
# `wine OUT_DIR/jdupes.exe -r -q 'Z:\path\to\tree'`: a Windows path; its
# output lines end in CR LF.
set -eu
out=$(mkdir -p "$1" && cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get source --download-only jdupes >/dev/null 2>&1
tar -xzf jdupes_*.orig.tar.gz
cd jdupes-*/
# Debian's mingw tools carry the target prefix, and its linker takes --stack
# where the Makefile asks for -z stack-size.
sed -i 's/^\twindres /\tx86_64-w64-mingw32-windres /; s/-Wl,-z,stack-size=16777216/-Wl,--stack,16777216/' Makefile
make CC=x86_64-w64-mingw32-gcc-posix ON_WINDOWS=1 PROGRAM_NAME=jdupes -j"${CMAKE_BUILD_PARALLEL_LEVEL:-4}" >/dev/null
cp jdupes.exe "$out/"
echo "$out/jdupes.exe"
