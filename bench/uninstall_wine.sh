#!/usr/bin/env bash
# Times a silent removal of a product of many files under Wine, beside a plain
# program making the same system calls on the same lines in the same running
# prefix: the product's files listed one per line (or as one wildcard line per
# folder) and registry values named one per line, or definitions of many lines
# of two shapes that cost the most per line. A measurement, not a test: it
# prints the seconds, the program's own work (all but the waits the silent run
# is prescribed), the plain program's time (the floor) and the ratio, and
# checks only that everything listed is gone.
#
# Usage: uninstall_wine.sh <folder of QVLUninstall.exe> [counts] [values] [lines|wildcards]
# counts: separated by commas, each a number of files (in 20 folders, listed
# as the mode says) or "<n>:<shape>", a definition of n lines of one shape:
#   deep     each line a file that does not exist below 48 folders of long
#            names of its own that do not exist either (about 1.9 KB a line);
#            its floor asks the system to delete each file once;
#   deepshared  the same, below the same 48 folders for every line;
#   onefile  n/2 folders in the product each holding one file, each file
#            listed and each folder listed as setup-created; its floor deletes
#            each file and removes each folder once;
#   missing  lines naming folders that do not exist a few levels deep, half
#            among the files and half among the setup-created folders.
# Default: 1,2000 and 2,500, 10,000 and 40,000 lines of the deep and the
# onefile shapes. values: 200.
# Each count is timed UNINSTALL_REPEAT times (default 3); the shortest time is
# printed, the best estimate on a busy machine.
# UNINSTALL_WRAP, when set, is put before the timed uninstaller command (a tracer, say).
# UNINSTALL_PROFILE=1 adds one run per count with the program's step marks
# (Wine's debug strings) and prints where the time goes, step by step.
#
# The plain program (uninstall_plain_delete.exe) starts and calls DeleteFile
# once per listed file (RemoveDirectory per listed folder), nothing else. A
# silent run waits 3 s before it starts removing (the pause before the silent
# sequence, timed by the clock); nothing else in this product asks for a wait
# (no programs to end or run, no program folders). Goal for the program's own
# work: one listed file under 1 s, 2,000 under 2 s, 40,000 lines of a shape
# under 10 s (a run of n such lines within 10 s * n / 40,000, and never less
# than the 1 s of one file); the column "ms/1k" is the own work per 1,000
# lines, which stays about level while the cost grows in proportion to the
# lines.
set -euo pipefail
dir=$(cd "$1" && pwd)
counts=${2:-1,2000,2500:deep,10000:deep,40000:deep,2500:onefile,10000:onefile,40000:onefile}
values=${3:-200}
fileMode=${4:-lines}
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
  case $mode in
    missing) make_missing "$n"; return ;;
    deep | deepshared) make_deep "$n"; return ;;
    onefile) make_onefile "$n"; return ;;
  esac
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

# The product of n lines naming folders that do not exist deep in it: one file
# there, half of the lines among the files and half among the setup-created
# folders, and the list of the same missing paths for the plain delete.
deep='data\\level1\\level2\\level3\\level4'
make_missing() {
  local n=$1 half=$(($1 / 2))
  rm -rf "$root"
  mkdir -p "$root/data/level1/level2/level3/level4"
  cp "$dir/QVLUninstall.exe" "$root/"
  printf 'x' > "$root/data/level1/level2/level3/level4/kept.dat"
  {
    printf '<PROGRAMINFO>\r\nNAME:QVL Speed\r\nVERSION:1.0\r\n64BITMODE: 1\r\n</PROGRAMINFO>\r\n'
    printf '<UNINSTALLFILES>\r\n'
    printf '%s\\QVLUninstall.exe\r\n' "$win"
    printf '%s\\%s\\kept.dat\r\n' "$win" "$deep"
    for ((i = 0; i < half; ++i)); do printf '%s\\%s\\gone%d\r\n' "$win" "$deep" "$i"; done
    printf -- '--SETUPCREATEDFOLDERSFLAG--\r\n'
    for ((i = half; i < n; ++i)); do printf '%s\\%s\\gone%d\r\n' "$win" "$deep" "$i"; done
    printf '%s\r\n</UNINSTALLFILES>\r\n' "$win"
  } > "$root/qvlun.dat"
}

# 48 folder names of 38 characters: about 1.9 KB of folders a line.
long=
for ((k = 0; k < 48; ++k)); do long+=$(printf '\\folder%02d-with-a-rather-long-name-xxxxxx' "$k"); done
# The product of n lines, each a file below 48 folders that do not exist.
make_deep() {
  local n=$1
  printf 'x' > "$root/kept.dat"
  {
    printf '<PROGRAMINFO>\r\nNAME:QVL Speed\r\nVERSION:1.0\r\n64BITMODE: 1\r\n</PROGRAMINFO>\r\n'
    printf '<UNINSTALLFILES>\r\n'
    printf '%s\\QVLUninstall.exe\r\n%s\\kept.dat\r\n' "$win" "$win"
    if [ "$mode" = deep ]; then
      for ((i = 0; i < n; ++i)); do printf '%s\\line%d%s\\file%d.dat\r\n' "$win" "$i" "$long" "$i"; done
    else
      for ((i = 0; i < n; ++i)); do printf '%s\\all%s\\file%d.dat\r\n' "$win" "$long" "$i"; done
    fi
    printf -- '--SETUPCREATEDFOLDERSFLAG--\r\n%s\r\n</UNINSTALLFILES>\r\n' "$win"
  } > "$root/qvlun.dat"
}

# The product of n lines: n/2 folders each holding one file, each file listed
# and each folder listed as setup-created.
make_onefile() {
  local k=$(($1 / 2))
  for ((i = 0; i < k; ++i)); do mkdir "$root/dir$i" && printf 'x' > "$root/dir$i/file$i.dat"; done
  {
    printf '<PROGRAMINFO>\r\nNAME:QVL Speed\r\nVERSION:1.0\r\n64BITMODE: 1\r\n</PROGRAMINFO>\r\n'
    printf '<UNINSTALLFILES>\r\n'
    printf '%s\\QVLUninstall.exe\r\n' "$win"
    for ((i = 0; i < k; ++i)); do printf '%s\\dir%d\\file%d.dat\r\n' "$win" "$i" "$i"; done
    printf -- '--SETUPCREATEDFOLDERSFLAG--\r\n'
    for ((i = 0; i < k; ++i)); do printf '%s\\dir%d\r\n' "$win" "$i"; done
    printf '%s\r\n</UNINSTALLFILES>\r\n' "$win"
  } > "$root/qvlun.dat"
}

# The same n files for the plain delete, and the list it reads.
make_plain() {
  local n=$1
  rm -rf "$plain"
  mkdir -p "$plain"
  if [ "$mode" = deep ] || [ "$mode" = deepshared ]; then
    if [ "$mode" = deep ]; then
      for ((i = 0; i < n; ++i)); do printf 'C:\\plain\\line%d%s\\file%d.dat\r\n' "$i" "$long" "$i"; done
    else
      for ((i = 0; i < n; ++i)); do printf 'C:\\plain\\all%s\\file%d.dat\r\n' "$long" "$i"; done
    fi > "$work/list.txt"
    return
  fi
  if [ "$mode" = onefile ]; then
    local k=$((n / 2))
    for ((i = 0; i < k; ++i)); do mkdir "$plain/dir$i" && printf 'x' > "$plain/dir$i/file$i.dat"; done
    {
      for ((i = 0; i < k; ++i)); do printf 'C:\\plain\\dir%d\\file%d.dat\r\n' "$i" "$i"; done
      # A trailing "\" names a folder to remove.
      for ((i = 0; i < k; ++i)); do printf 'C:\\plain\\dir%d\\\r\n' "$i"; done
    } > "$work/list.txt"
    return
  fi
  if [ "$mode" = missing ]; then
    mkdir -p "$plain/data/level1/level2/level3/level4"
    for ((i = 0; i < n; ++i)); do printf 'C:\\plain\\%s\\gone%d\r\n' "$deep" "$i"; done > "$work/list.txt"
    return
  fi
  for ((d = 0; d < folders; ++d)); do mkdir -p "$plain/part$d"; done
  : > "$work/list.txt"
  for ((i = 0; i < n; ++i)); do
    d=$((i % folders))
    printf 'x' > "$plain/part$d/file$i.dat"
    printf 'C:\\plain\\part%d\\file%d.dat\r\n' "$d" "$i" >> "$work/list.txt"
  done
}

printf '%-6s %-9s %10s %10s %13s %7s %7s %6s\n' lines mode uninstall "own work" "plain delete" ratio "ms/1k" goal
IFS=, read -r -a sizes <<< "$counts"
for size in "${sizes[@]}"; do
  n=${size%%:*}
  mode=$fileMode
  [ "$size" = "$n" ] || mode=${size#*:}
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
    left=$((left + $(find "$root" \( -name 'file*.dat' -o -name 'kept.dat' -o -name 'dir*' \) 2>/dev/null | wc -l)))
    [ "$mode" != lines ] && [ "$mode" != wildcards ] || {
      "$wine" reg query 'HKLM\SOFTWARE\QVL Speed' >"$work/left.txt" 2>/dev/null || true
      leftValues=$((leftValues + $(grep -c 'value[0-9]' "$work/left.txt" || true)))
    }

    make_plain "$n"
    start=$(now)
    # Every path of the missing files' lists fails to delete: the exit code says so.
    "$wine" "$work/uninstall_plain_delete.exe" "Z:$(printf '%s' "$work/list.txt" | tr / '\\')" ||
      [ "$mode" = missing ] || [ "$mode" = deep ] || [ "$mode" = deepshared ] || echo "plain delete exit code $?" >&2
    end=$(now)
    echo "$end - $start" | bc >> "$work/p.txt"
  done
  u=$(shortest < "$work/u.txt")
  p=$(shortest < "$work/p.txt")
  if [ "$mode" != lines ] && [ "$mode" != wildcards ]; then goal=$(echo "g = 10.0 * $n / 40000; if (g < 1) g = 1; g" | bc -l)
  elif [ "$n" -le 1 ]; then goal=1.0
  else goal=2.0; fi
  own=$(echo "$u - $waits" | bc -l)
  met=$([ "$(echo "$own < $goal" | bc -l)" = 1 ] && echo met || echo missed)
  perk=-
  [ "$n" -lt 1000 ] || perk=$(printf '%.1f' "$(echo "$own * 1000000 / $n" | bc -l)")
  printf '%-6s %-9s %9.2fs %9.2fs %12.2fs %7.1f %7s %5.1fs %s\n' "$n" "$mode" "$u" "$own" "$p" \
    "$(echo "$own / $p" | bc -l)" "$perk" "$goal" "$met"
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
