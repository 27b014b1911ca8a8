#!/usr/bin/env bash
# Runs the uninstaller's contract tests under Wine in a fresh prefix of their own
# inside the build folder (one prefix for the whole run).
# Usage: run_under_wine.sh <folder of QVLUninstall.exe and the test program>
set -euo pipefail
dir=$(cd "$1" && pwd)
export WINEPREFIX="$dir/wineprefix"
export WINEDEBUG=-all
export WINEARCH=win64
# No Mono or Gecko installer dialogs while the prefix is made.
export WINEDLLOVERRIDES="mscoree=d;mshtml=d;winemenubuilder.exe=d"
rm -rf "$WINEPREFIX"
status=0
wine "$dir/uninstaller_contract_tests.exe" "$(winepath -w "$dir/QVLUninstall.exe" 2>/dev/null)" || status=$?
wineserver -k 2>/dev/null || true
exit "$status"
