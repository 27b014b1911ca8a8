#!/usr/bin/env bash
# Times a silent removal of a product of many files under Wine, beside a plain
# delete of the same files in the same running prefix: the product's files
# listed one per line (or as one wildcard line per folder) and registry values
# named one per line. A measurement, not a test: it prints the seconds, the
# program's own work (all but the waits the silent run is prescribed), the
# plain delete it is measured against (the floor) and the ratio, and checks
# only that everything listed is gone.
#
# Usage: uninstall_wine.sh <folder of QVLUninstall.exe> [files] [values] [lines|wildcards]
# files: counts separated by commas (default 1,2000, in 20 folders); values: 200.
# Each count is timed UNINSTALL_REPEAT times (default 3); the shortest time is
# printed, the best estimate on a busy machine.
# UNINSTALL_WRAP, when set, is put before the timed uninstaller command (a tracer, say).
# UNINSTALL_PROFILE=1 adds one run per count with the program's step marks
# (Wine's debug strings) and prints where the time goes, step by step.
#
# The plain delete (uninstall_plain_delete.exe) starts a program and calls
# DeleteFile once per file, nothing else. A silent run waits 3 s before it
# starts removing (the pause before the silent sequence, timed by the clock);
# nothing else in this product asks for a wait (no programs to end or run, no
# program folders). Goal for the program's own work: one listed file under 1 s,
# 2,000 under 2 s.
set -euo pipefail
dir=$(cd "$1" && pwd)
counts=${2:-1,2000}
values=${3:-200}
mode=${4:-lines}
repeat=${UNINSTALL_REPEAT:-3}
folders=20
waits=3.0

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
plain="$WINEPREFIX/drive_c/plain"
cp "$dir/uninstall_plain_delete.exe" "$work/"

now() { date +%s.%N; }
shortest() { sort -g | head -1; }

# The product of n files: the files spread over the folders, the definition
# listing them, and the registry values.
make_product() {
  local n=$1
  rm -rf "$root"
  mkdir -p "$root"
  cp "$dir/QVLUninstall.exe" "$root/"
  {
    printf '<PROGRAMINFO>\r\nNAME:QVL Speed\r\nVERSION:1.0\r\n64BITMODE: 1\r\n</PROGRAMINFO>\r\n'
    printf '<UNINSTALLFILES>\r\n'
    printf '%s\\QVLUninstall.exe\r\n' "$win"
    for ((d = 0; d < folders; ++d)); do
      mkdir -p "$root/part$d"
      [ "$mode" = wildcards ] && printf '%s\\part%d\\*.*\r\n' "$win" "$d"
    done
    for ((i = 0; i < n; ++i)); do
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
  } > "$root/qvlun.dat"
  local reg="$work/values.reg"
  {
    printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QVL Speed]\r\n'
    for ((v = 0; v < values; ++v)); do printf '"value%d"="x"\r\n' "$v"; done
  } > "$reg"
  "$wine" regedit /S "Z:$(printf '%s' "$reg" | tr / '\\')" >/dev/null 2>&1
}

# The same n files for the plain delete, and the list it reads.
make_plain() {
  local n=$1
  rm -rf "$plain"
  for ((d = 0; d < folders; ++d)); do mkdir -p "$plain/part$d"; done
  : > "$work/list.txt"
  for ((i = 0; i < n; ++i)); do
    d=$((i % folders))
    printf 'x' > "$plain/part$d/file$i.dat"
    printf 'C:\\plain\\part%d\\file%d.dat\r\n' "$d" "$i" >> "$work/list.txt"
  done
}

printf '%-6s %-9s %10s %10s %13s %7s %6s\n' files mode uninstall "own work" "plain delete" ratio goal
IFS=, read -r -a sizes <<< "$counts"
for n in "${sizes[@]}"; do
  : > "$work/u.txt"
  : > "$work/p.txt"
  left=0
  leftValues=0
  for ((r = 0; r < repeat; ++r)); do
    make_product "$n"
    # The first stage waits for the second: the run ends when it returns.
    start=$(now)
    ${UNINSTALL_WRAP:-} "$wine" "$root/QVLUninstall.exe" "$win\\qvlun.dat" /SILENT || echo "exit code $?" >&2
    end=$(now)
    echo "$end - $start" | bc >> "$work/u.txt"
    left=$((left + $(find "$root" -name 'file*.dat' 2>/dev/null | wc -l)))
    "$wine" reg query 'HKLM\SOFTWARE\QVL Speed' >"$work/left.txt" 2>/dev/null || true
    leftValues=$((leftValues + $(grep -c 'value[0-9]' "$work/left.txt" || true)))

    make_plain "$n"
    start=$(now)
    "$wine" "$work/uninstall_plain_delete.exe" "Z:$(printf '%s' "$work/list.txt" | tr / '\\')" || echo "plain delete exit code $?" >&2
    end=$(now)
    echo "$end - $start" | bc >> "$work/p.txt"
  done
  u=$(shortest < "$work/u.txt")
  p=$(shortest < "$work/p.txt")
  if [ "$n" -le 1 ]; then goal=1.0; else goal=2.0; fi
  own=$(echo "$u - $waits" | bc -l)
  met=$([ "$(echo "$own < $goal" | bc -l)" = 1 ] && echo met || echo missed)
  printf '%-6s %-9s %9.2fs %9.2fs %12.2fs %7.1f %5.1fs %s\n' "$n" "$mode" "$u" "$own" "$p" \
    "$(echo "$own / $p" | bc -l)" "$goal" "$met"
  if [ -n "${UNINSTALL_PROFILE:-}" ]; then
    # One run with the program's step marks: the time from the start of the
    # run to each mark, and the time of each step.
    make_product "$n"
    start=$(now)
    WINEDEBUG=+timestamp,+debugstr "$wine" "$root/QVLUninstall.exe" "$win\\qvlun.dat" /SILENT 2>"$work/trace.txt" || true
    end=$(now)
    wall=$(echo "$end - $start" | bc)
    awk -v wall="$wall" '/QVLUninstall: / {
        split($1, t, ":"); s = t[1] + 0
        line = $0; sub(/.*QVLUninstall: /, "", line); sub(/\\n".*/, "", line)
        n++; at[n] = s; step[n] = line
      }
      END {
        if (n == 0) { print "  no step marks"; exit }
        lead = wall - (at[n] - at[1])
        printf "  %-40s %7.3fs\n", "start of the run (Wine, the first process)", lead
        for (i = 2; i <= n; i++) printf "  %-40s %7.3fs\n", step[i], at[i] - at[i - 1]
      }' "$work/trace.txt"
  fi
  [ "$left" -eq 0 ] && [ "$leftValues" -eq 0 ] || echo "  left after the runs: $left files, $leftValues values"
done
exec 3>&-
