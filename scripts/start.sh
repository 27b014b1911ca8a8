#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"

if [ -x build/bin/wxTessaro ]; then
  exec build/bin/wxTessaro "$@"
fi

cat <<'MSG'
Built: the structure core library (data model, defaults, line reader and scanner,
helpers) and its tests. The program window is not part of this build yet; run
scripts/test.sh to run every test.
MSG
