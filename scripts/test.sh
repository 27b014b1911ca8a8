#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the normal
# build, then the same tests under AddressSanitizer and UndefinedBehaviorSanitizer
# (where the tables of outside judges compare with the normal build's results).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

# A compiler cache, when one is installed, makes rebuilds quick.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

jobs=$(nproc)
run_ctest() {
  # Windows of the GUI tests open on a virtual display. The display never resets:
  # a display server resets whenever its last window program ends, and a test
  # program that connects during the reset is refused.
  local dir=$1
  shift
  (cd "$dir" && xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
     ctest --output-on-failure --timeout 300 -j "$jobs" "$@")
}

echo "== Build"
cmake -S . -B build "${launcher[@]}" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"

# Each test program's list of tests is made when a test run first meets it;
# made once here, so that the two runs below never write one list at once.
run_ctest build -N > /dev/null

# The uninstaller's tests under Wine (normal build only) mostly wait for Wine:
# they run beside the other tests and the sanitizer build, on a display of their
# own.
echo "== Tests under Wine (beside the rest; their output follows the other tests')"
rm -f build/wine-tests.log build/wine-tests.rc
# The job runs in a process group of its own (job control on while it starts),
# so that a later step that fails ends it with everything it started.
wine_tests=
end_wine_tests() {
  if [ -n "$wine_tests" ] && kill -0 "$wine_tests" 2>/dev/null; then
    kill -TERM -- "-$wine_tests" 2>/dev/null || true
    wait "$wine_tests" 2>/dev/null || true
  fi
}
trap end_wine_tests EXIT
set -m
(if run_ctest build -L wine > build/wine-tests.log 2>&1; then echo 0; else echo 1; fi > build/wine-tests.rc) &
wine_tests=$!
set +m

echo "== Tests"
# The tables of outside judges judge here and keep what the program printed and
# wrote; the sanitizer build runs the same programs over the same files and
# compares with that record, so these tests run first. A failure here still
# lets the sanitizer build run and report; the command fails at the end.
normal_rc=0
run_ctest build -LE wine || normal_rc=$?

echo "== Build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan "${launcher[@]}" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARO_SANITIZE=ON -DTESSARO_BENCH=OFF \
  -DTESSARO_NORMAL_BUILD="$PWD/build"
cmake --build build-asan -j "$jobs"

echo "== Tests under the sanitizers"
# Leak detection is on; the window tests turn it off for themselves (the toolkit
# keeps memory until the process ends). Each allocation keeps 8 frames of its
# stack for the reports, not 30: recording the stack was a quarter of the time
# of the programs that import file after file, and no check depends on it.
sanitizer_rc=0
ASAN_OPTIONS=malloc_context_size=8 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-asan || sanitizer_rc=$?

echo "== Tests under Wine"
wait "$wine_tests" || true
cat build/wine-tests.log
[ "$normal_rc" = 0 ] || echo "== The normal build's tests failed (above)"
[ "$sanitizer_rc" = 0 ] || echo "== The tests under the sanitizers failed (above)"
[ "$(cat build/wine-tests.rc 2>/dev/null)" = 0 ] && [ "$normal_rc" = 0 ] && [ "$sanitizer_rc" = 0 ]
