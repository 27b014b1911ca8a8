#!/usr/bin/env bash
# Times a silent removal of a product of many files under Wine: the product's
# files listed one per line (or as one wildcard line per folder) and registry
# values named one per line. A measurement, not a test: it prints the seconds
# the uninstaller ran and checks only that everything listed is gone.
#
# Usage: uninstall_wine.sh <folder of QVLUninstall.exe> [files] [values] [lines|wildcards]
# Defaults: 2000 files in 20 folders, 200 values, one line per file.
# UNINSTALL_WRAP, when set, is put before the timed command (a tracer, say).
set -euo pipefail
dir=$(cd "$1" && pwd)
files=${2:-2000}
values=${3:-200}
mode=${4:-lines}
folders=20

work=$(mktemp -d "${TMPDIR:-/tmp}/uninstall-wine.XXXXXX")
keeper=
trap '[ -z "$keeper" ] || kill "$keeper" 2>/dev/null; WINEPREFIX="$work/prefix" "$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
export WINEPREFIX="$work/prefix"
export HOME="$work/home"
export WINEDEBUG=-all
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree=d;mshtml=d;winemenubuilder.exe=d"
mkdir -p "$HOME"
wine=$(command -v wine || true)
wineserver=$(command -v wineserver || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver64

"$wine" wineboot -i >/dev/null 2>&1
"$wineserver" -w
# A program that waits for input keeps the prefix running, as a booted system
# runs: its services and desktop are not started within the timed run.
mkfifo "$work/idle"
"$wine" cmd.exe /c pause <"$work/idle" >/dev/null 2>&1 &
exec 3>"$work/idle"
keeper=$!

product="Program Files/QVL Speed"
root="$WINEPREFIX/drive_c/$product"
win='C:\Program Files\QVL Speed'
mkdir -p "$root"
cp "$dir/QVLUninstall.exe" "$root/"

# The files, spread over the folders; the definition lists them.
def="$root/qvlun.dat"
{
  printf '<PROGRAMINFO>\r\nNAME:QVL Speed\r\nVERSION:1.0\r\n64BITMODE: 1\r\n</PROGRAMINFO>\r\n'
  printf '<UNINSTALLFILES>\r\n'
  printf '%s\\QVLUninstall.exe\r\n' "$win"
  for ((d = 0; d < folders; ++d)); do
    mkdir -p "$root/part$d"
    [ "$mode" = wildcards ] && printf '%s\\part%d\\*.*\r\n' "$win" "$d"
  done
  for ((i = 0; i < files; ++i)); do
    d=$((i % folders))
    printf 'x' > "$root/part$d/file$i.dat"
    [ "$mode" = lines ] && printf '%s\\part%d\\file%d.dat\r\n' "$win" "$d" "$i"
  done
  printf -- '--SETUPCREATEDFOLDERSFLAG--\r\n'
  for ((d = 0; d < folders; ++d)); do printf '%s\\part%d\r\n' "$win" "$d"; done
  printf '%s\r\n</UNINSTALLFILES>\r\n' "$win"
  printf '<REGISTRY>\r\n'
  for ((v = 0; v < values; ++v)); do
    printf 'DELETEVALUE: HKEY_LOCAL_MACHINE\\SOFTWARE\\QVL Speed <VALUE> value%d\r\n' "$v"
  done
  printf '</REGISTRY>\r\n'
} > "$def"

# The values, imported in one go.
reg="$work/values.reg"
{
  printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QVL Speed]\r\n'
  for ((v = 0; v < values; ++v)); do printf '"value%d"="x"\r\n' "$v"; done
} > "$reg"
"$wine" regedit /S "Z:$(printf '%s' "$reg" | tr / '\\')" >/dev/null 2>&1

# The first stage waits for the second: the run ends when it returns.
start=$(date +%s.%N)
${UNINSTALL_WRAP:-} "$wine" "$root/QVLUninstall.exe" "$win\\qvlun.dat" /SILENT || echo "exit code $?"
end=$(date +%s.%N)

left=$(find "$root" -name 'file*.dat' 2>/dev/null | wc -l)
"$wine" reg query 'HKLM\SOFTWARE\QVL Speed' >"$work/left.txt" 2>/dev/null || true
leftValues=$(grep -c 'value[0-9]' "$work/left.txt" || true)
exec 3>&-
printf '%s files (%s), %s values: %.1f s; files left %s, values left %s\n' \
  "$files" "$mode" "$values" "$(echo "$end - $start" | bc)" "$left" "$leftValues"
