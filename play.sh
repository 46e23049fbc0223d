#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPIPVANE_TESTS=OFF -DPIPVANE_BENCH=OFF >/dev/null
cmake --build build --target pipvane
if [ ! -x build/game/pipvane ]; then
  echo "The game cannot start yet: its window and frame loop are not built." >&2
  exit 1
fi
exec build/game/pipvane
