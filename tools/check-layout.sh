#!/bin/sh
# Checks the rules of the code's layout that a compiler does not:
#  - no function body over 80 lines in the product, its tools and benchmarks
#    (tables of test cases may run longer, so tests/ is left out);
#  - no platform #if outside the files of one platform (*_win.cpp,
#    *_posix.cpp, *_linux.cpp, ...), where CMake chooses the file instead;
#  - the engine's folder keeps its parts in sub-folders.
# Reads clang-format's layout: a body's braces stand alone at column 0 (free
# functions) or column 4 (members defined in their class).
# Prints each breach and exits 1 if there is one.
set -eu
cd "$(dirname "$0")/.."
folders="app settings folders search results shared tools bench"
status=0

long=$(find $folders -name '*.cpp' -o -name '*.h' | sort | while read -r f; do
    awk -v f="$f" '
        function report(start, signature) {
            if (NR - start - 1 > 80 && signature !~ /^ *(class|struct|enum|namespace|union)( |$)/)
                printf "%s:%d: function of %d lines: %s\n", f, start, NR - start - 1, signature
        }
        /^\{/ { s0 = NR; g0 = prev }
        /^\}/ && s0 { report(s0, g0); s0 = 0 }
        /^    \{/ { s4 = NR; g4 = prev }
        /^    \}/ && s4 { report(s4, g4); s4 = 0 }
        { if ($0 !~ /^[ \t]*$/) prev = $0 }' "$f"
done)
if [ -n "$long" ]; then
    echo "$long"
    status=1
fi

platform=$(find $folders -name '*.cpp' -o -name '*.h' | grep -Ev \
    '_(win|posix|linux|freedesktop|shell|portable|toolkit|none|mac|unix)(_[a-z]+)?\.(cpp|h)$' | sort |
    xargs grep -nE '^\s*#\s*(if|ifdef|ifndef|elif).*(Q_OS_|_WIN32|__linux|__APPLE__|_MSC_VER|__MINGW)' || true)
if [ -n "$platform" ]; then
    echo "$platform" | sed 's/$/  <- platform code outside a platform file/'
    status=1
fi

top=$(find search -maxdepth 1 -type f | wc -l)
if [ "$top" -gt 20 ]; then
    echo "search/: $top files at the top; its parts belong in walk/, stages/ and io/"
    status=1
fi
exit $status
