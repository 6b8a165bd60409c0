#!/bin/sh
# Builds the set.conf parser fuzzer with clang's libFuzzer, ASan and UBSan
# (build.sh) and runs it for a bounded time; any crash, hang, leak or failed
# check fails.
#   FUZZ_SECONDS  run time (default 60)
#   FUZZ_DIR      work folder to keep (default: a temporary one, removed on success)
#   FUZZ_BUILD_ONLY=1  only builds it (CI builds ahead, then runs)
#   FUZZ_BUILD_DIR, CXX_FUZZ  see build.sh
set -e
cd "$(dirname "$0")/../.."

seconds="${FUZZ_SECONDS:-60}"
if [ -n "$FUZZ_DIR" ]; then
    work="$FUZZ_DIR"
    mkdir -p "$work"
else
    work="$(mktemp -d "${TMPDIR:-/tmp}/settings-fuzz.XXXXXX")"
fi

echo "settings fuzzer: building"
fuzzer="$(sh tests/fuzz/build.sh settingsfuzzer)"
if [ "${FUZZ_BUILD_ONLY:-}" = 1 ]; then
    [ -n "$FUZZ_DIR" ] || rm -rf "$work"
    exit 0
fi

# New inputs go to the work copy; the committed seed corpus stays small.
mkdir -p "$work/corpus" "$work/artifacts"
status=0
ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
"$fuzzer" \
    -max_total_time="$seconds" \
    -max_len=65536 \
    -dict=tests/fuzz/settings.dict \
    -timeout=10 \
    -rss_limit_mb=2048 \
    -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" \
    "$work/corpus" tests/fuzz/corpus/settings || status=$?

if [ "$status" -ne 0 ]; then
    echo "settings fuzzer FAILED (exit $status); inputs kept in $work/artifacts" >&2
    exit "$status"
fi
[ -n "$FUZZ_DIR" ] || rm -rf "$work"
echo "settings fuzzer: passed"
