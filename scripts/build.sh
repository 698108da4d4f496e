#!/usr/bin/env bash
# Configures and builds into build/ (Release with assertions off, warnings as errors when CI is set):
# the program and its tests, or only the targets named as arguments (build.sh ambrel-sped).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
# AMBREL_JOBS=<n> limits the parallel compile and test jobs (default: one per processor).
jobs="${AMBREL_JOBS:-$(nproc)}"
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAMBREL_WERROR=$werror >/dev/null
alvos=()
for alvo in "$@"; do alvos+=(--target "$alvo"); done
cmake --build "$here/build" -j "$jobs" "${alvos[@]}"
