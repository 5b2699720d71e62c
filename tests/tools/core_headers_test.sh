#!/usr/bin/env bash
# The portable core's header check on small trees: each case is one file with one include, and
# whether the check must refuse it. Run natively; also run with no native compiler (the check's
# fallback by the headers' known names).
# Usage: tests/tools/core_headers_test.sh <tools folder>
set -uo pipefail
check="$1/check-core-headers"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# file | its text | refused?
cases=(
    "scan/a.cpp|#include <windows.h>|yes"
    "scan/a.cpp|#include <Windows.h>|yes"
    "report/a.h|  #  include <wlanapi.h>|yes"
    "support/a.cpp|#include <shlobj.h>|yes"
    "app/a.cpp|#include <commctrl.h>|yes"
    "scan/a.cpp|#include \"windows.h\"|yes"
    "scan/a.cpp|#ifdef _WIN32\n#include <winsock2.h>\n#endif|yes"
    "scan/a.cpp|#include <vector>|no"
    "scan/a.cpp|#include <cstdint>|no"
    "scan/a.cpp|#include <stdio.h>|no"
    "scan/a.cpp|#include \"support/own.h\"|no"
    "scan/a.cpp|#include \"own_beside.h\"|no"
    "scan/a_win.cpp|#include <windows.h>|no"
    "support/a_win.h|#include <commctrl.h>|no"
)

failures=0
run_case() {  # run_case <label> <file> <text> <refused> [env...]
    local label="$1" file="$2" text="$3" refused="$4"
    shift 4
    local tree="$work/tree"
    rm -rf "$tree"
    mkdir -p "$tree/scan" "$tree/report" "$tree/support" "$tree/app"
    : >"$tree/support/own.h"
    : >"$tree/scan/own_beside.h"
    printf '%b\n' "$text" >"$tree/$file"
    local output code
    output="$(env "$@" "$check" "$tree" 2>&1)"
    code=$?
    if { [ "$refused" = yes ] && [ $code -eq 0 ]; } || { [ "$refused" = no ] && [ $code -ne 0 ]; }; then
        echo "FAIL ($label) $file: $text: refused=$refused, exit $code"
        echo "$output" | sed 's/^/    /'
        failures=$((failures + 1))
    fi
}

for entry in "${cases[@]}"; do
    IFS='|' read -r file text refused <<<"$entry"
    run_case "native compiler" "$file" "$text" "$refused"
    # Without a compiler only the Windows SDK's names are known: the project's own headers and
    # the standard ones pass, as before.
    run_case "no compiler" "$file" "$text" "$refused" CXX=/nonexistent/c++
done

if [ $failures -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "every case holds with and without a native compiler"
