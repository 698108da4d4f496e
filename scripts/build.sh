#!/usr/bin/env bash
# Configures and builds the program and its tests into build/ (Release with assertions off,
# warnings as errors when CI is set).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAMBREL_WERROR=$werror >/dev/null
cmake --build "$here/build" -j "$(nproc)"
