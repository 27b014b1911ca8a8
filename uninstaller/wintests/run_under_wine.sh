#!/usr/bin/env bash
# Runs the uninstaller's contract and window tests under Wine in a fresh prefix of their own
# inside the build folder (one prefix for the whole run).
# Usage: run_under_wine.sh <folder of QVLUninstall.exe and the test program>
set -euo pipefail
dir=$(cd "$1" && pwd)
export WINEPREFIX="$dir/wineprefix"
export WINEDEBUG=-all
export WINEARCH=win64
# No Mono or Gecko installer dialogs while the prefix is made.
export WINEDLLOVERRIDES="mscoree=d;mshtml=d;winemenubuilder.exe=d"

wine=$(command -v wine || true)
wineserver=$(command -v wineserver || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver64

rm -rf "$WINEPREFIX"
# The program's path as Windows sees it (the Linux root is drive Z:).
exe="Z:$(printf '%s' "$dir/QVLUninstall.exe" | tr / '\\')"
status=0
"$wine" "$dir/uninstaller_contract_tests.exe" "$exe" || status=$?
# The windows, on the display the tests run with.
"$wine" "$dir/uninstaller_window_tests.exe" "$exe" || status=$?
"$wineserver" -k 2>/dev/null || true
exit "$status"
