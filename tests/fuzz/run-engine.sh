#!/bin/sh
# Builds the engine fuzzer with clang's libFuzzer, ASan and UBSan (build.sh)
# and runs it for a bounded time: each input becomes a small tree in a
# temporary folder, searched by the engine and by the plain reference search;
# any difference, crash, hang or leak fails.
#   FUZZ_SECONDS  run time (default 60)
#   FUZZ_DIR      work folder to keep (default: a temporary one, removed on success)
#   FUZZ_BUILD_ONLY=1  only builds it (CI builds ahead, then runs)
#   FUZZ_BUILD_DIR, CXX_FUZZ  see build.sh
set -e
cd "$(dirname "$0")/../.."

seconds="${FUZZ_SECONDS:-60}"
if [ -n "$FUZZ_DIR" ]; then
    mkdir -p "$FUZZ_DIR"
    work="$(cd "$FUZZ_DIR" && pwd)"
else
    work="$(mktemp -d "${TMPDIR:-/tmp}/engine-fuzz.XXXXXX")"
fi

echo "engine fuzzer: building"
fuzzer="$(sh tests/fuzz/build.sh enginefuzzer)"
if [ "${FUZZ_BUILD_ONLY:-}" = 1 ]; then
    [ -n "$FUZZ_DIR" ] || rm -rf "$work"
    exit 0
fi

# New inputs go to the work copy; the committed seed corpus stays small. The
# trees are written under TMPDIR, one at a time, and removed after each input.
# Paths are absolute: the target moves into its own home folder at its first
# input, before libFuzzer reads the seeds.
mkdir -p "$work/corpus" "$work/artifacts"
status=0
ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
QT_QPA_PLATFORM=offscreen \
"$fuzzer" \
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
