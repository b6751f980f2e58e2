#!/usr/bin/env bash
# Installs what is missing, builds the game and its data set, and starts it (full screen;
# KIT_WINDOWED=1 gives a 640 x 480 window).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target shmup dat
cd build/bin
exec ./shmup
