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

echo "build/bin/wxTessaro was not built; see the build output above." >&2
exit 1
