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
# Wine links the profile's Documents, Desktop and other folders to the home
# folder: a home of its own keeps every test away from real files.
export HOME="$dir/winehome"
rm -rf "$HOME"
mkdir -p "$HOME"
# Links the removal tests plant (Wine reads Unix links as junctions); victim
# holds what no test may delete.
links="$dir/links"
rm -rf "$links"
mkdir -p "$links/victim" "$links/app" "$links/pf/App" "$links/vs/App" "$links/vs2" \
  "$links/app3/SystemFileBackups" "$links/app4/SystemFileBackups"
ln -s ../victim "$links/app/data"
ln -s victim "$links/outside"
ln -s ../../victim "$links/vs/App/logs"
ln -s ../victim "$links/vs2/App"
ln -s ../../victim "$links/app3/SystemFileBackups/1"
ln -s ../../victim "$links/app4/SystemFileBackups/1"
# The program's path as Windows sees it (the Linux root is drive Z:).
exe="Z:$(printf '%s' "$dir/QVLUninstall.exe" | tr / '\\')"
status=0
"$wine" "$dir/uninstaller_contract_tests.exe" "$exe" || status=$?
# The windows, on the display the tests run with.
"$wine" "$dir/uninstaller_window_tests.exe" "$exe" || status=$?
# A restart of the prefix: what waited for the restart is done at its next start.
"$wineserver" -k 2>/dev/null || true
"$wine" "$dir/uninstaller_contract_tests.exe" --after-restart || status=$?
"$wineserver" -k 2>/dev/null || true
exit "$status"
