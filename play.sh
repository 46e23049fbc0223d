#!/usr/bin/env bash
# Installs what is missing, builds the game (and nothing of the tests) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build-play -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIPVANE_TESTS=OFF -DPIPVANE_BENCH=OFF >/dev/null
cmake --build build-play --target pipvane
exec build-play/game/pipvane
