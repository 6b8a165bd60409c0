#!/bin/sh
# Builds the set.conf parser fuzzer with clang's libFuzzer, ASan and UBSan and
# runs it for a bounded time; any crash, hang, leak or failed check fails.
#   FUZZ_SECONDS  run time (default 60)
#   FUZZ_DIR      work folder to keep (default: a temporary one, removed on success)
set -e
cd "$(dirname "$0")/../.."

# Only what is missing, as on a fresh Debian 12 machine.
sh tools/install-missing.sh clang-14 libclang-rt-14-dev pkgconf qt6-base-dev

cxx="${CXX_FUZZ:-clang++-14}"
seconds="${FUZZ_SECONDS:-60}"
if [ -n "$FUZZ_DIR" ]; then
    work="$FUZZ_DIR"
    mkdir -p "$work"
else
    work="$(mktemp -d "${TMPDIR:-/tmp}/settings-fuzz.XXXXXX")"
fi

echo "settings fuzzer: building in $work"
# shellcheck disable=SC2046
"$cxx" -std=c++17 -g -O1 -fPIC -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I settings \
    tests/fuzz/settingsfuzzer.cpp settings/searchsettings.cpp \
    $(pkg-config --cflags --libs Qt6Core) \
    -o "$work/settingsfuzzer"

# New inputs go to the work copy; the committed seed corpus stays small.
mkdir -p "$work/corpus" "$work/artifacts"
status=0
ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
"$work/settingsfuzzer" \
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
