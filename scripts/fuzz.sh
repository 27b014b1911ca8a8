#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang and libFuzzer under AddressSanitizer
# and UndefinedBehaviorSanitizer, then runs each for the given number of seconds
# (default 60) starting from its committed corpus. Fails on any finding (crash,
# sanitizer report, leak, an input running over 30 s); the input that found it is kept in
# build-fuzz/findings/. New inputs go to build-fuzz/corpus/<name>/, not into the
# committed corpus.
#   scripts/fuzz.sh [seconds] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

seconds=${1:-60}
shift || true

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz "${launcher[@]}" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_FUZZ=ON
cmake --build build-fuzz -j "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in build-fuzz/bin/fuzz_*; do targets+=("${exe##*/fuzz_}"); done
fi

mkdir -p build-fuzz/findings
failed=()
for name in "${targets[@]}"; do
  work=build-fuzz/corpus/$name
  mkdir -p "$work"
  echo "== fuzz_$name for ${seconds}s"
  if ! build-fuzz/bin/fuzz_"$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix=build-fuzz/findings/"$name"- \
      "$work" fuzz/corpus/"$name" 2>build-fuzz/fuzz_"$name".log; then
    failed+=("$name")
    tail -n 30 build-fuzz/fuzz_"$name".log
  else
    grep -E "^stat::number_of_executed_units|^stat::new_units_added" build-fuzz/fuzz_"$name".log || true
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "Findings in: ${failed[*]} (inputs in build-fuzz/findings/)" >&2
  exit 1
fi
echo "No findings."
