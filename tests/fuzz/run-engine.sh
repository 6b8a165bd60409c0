#!/bin/sh
# Builds the engine fuzzer with clang's libFuzzer, ASan and UBSan and runs it
# for a bounded time: each input becomes a small tree in a temporary folder,
# searched by the engine and by the plain reference search; any difference,
# crash, hang or leak fails.
#   FUZZ_SECONDS  run time (default 60)
#   FUZZ_DIR      work folder to keep (default: a temporary one, removed on success)
set -e
cd "$(dirname "$0")/../.."

# Only what is missing, as on a fresh Debian 12 machine.
sh tools/install-missing.sh clang-14 libclang-rt-14-dev pkgconf qt6-base-dev qt6-base-dev-tools

cxx="${CXX_FUZZ:-clang++-14}"
seconds="${FUZZ_SECONDS:-60}"
if [ -n "$FUZZ_DIR" ]; then
    mkdir -p "$FUZZ_DIR"
    work="$(cd "$FUZZ_DIR" && pwd)"
else
    work="$(mktemp -d "${TMPDIR:-/tmp}/engine-fuzz.XXXXXX")"
fi

echo "engine fuzzer: building in $work"
# The engine's Linux files: the build picks one file per platform.
engine_sources="$(ls search/*.cpp search/handoff/*.cpp | grep -v -e '_win\.cpp$' -e '/folderscan_portable\.cpp$')"
moc="$(pkg-config --variable=libexecdir Qt6Core)/moc"
"$moc" search/workerfind.h -o "$work/moc_workerfind.cpp"
# shellcheck disable=SC2046
"$cxx" -std=c++17 -g -O1 -fPIC -fno-omit-frame-pointer -pthread \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I search -I search/handoff -I settings -I tests/search -I tests/search/oracle -I tests/support \
    tests/fuzz/enginefuzzer.cpp \
    tests/search/oracle/referencesearch.cpp tests/search/oracle/enginerun.cpp \
    tests/search/oracle/folderwalk.cpp tests/search/oracle/foldervisits.cpp tests/search/oracle/filekey.cpp \
    tests/search/noticelog.cpp \
    tests/support/filesystemfixtures_posix.cpp \
    $engine_sources "$work/moc_workerfind.cpp" settings/searchsettings.cpp \
    $(pkg-config --cflags --libs Qt6Core) \
    -o "$work/enginefuzzer"

# New inputs go to the work copy; the committed seed corpus stays small. The
# trees are written under TMPDIR, one at a time, and removed after each input.
# Paths are absolute: the target moves into its own home folder at its first
# input, before libFuzzer reads the seeds.
mkdir -p "$work/corpus" "$work/artifacts"
status=0
ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
QT_QPA_PLATFORM=offscreen \
"$work/enginefuzzer" \
    -max_total_time="$seconds" \
    -max_len=160 \
    -timeout=20 \
    -rss_limit_mb=2048 \
    -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" \
    "$work/corpus" "$(pwd)/tests/fuzz/corpus/engine" || status=$?

if [ "$status" -ne 0 ]; then
    echo "engine fuzzer FAILED (exit $status); inputs kept in $work/artifacts" >&2
    exit "$status"
fi
[ -n "$FUZZ_DIR" ] || rm -rf "$work"
echo "engine fuzzer: passed"
