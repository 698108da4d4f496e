#!/usr/bin/env bash
# The test command: set up the machine, build, and run every test through CTest; then the platform,
# tax-file kernel and payables tests again under AddressSanitizer and UndefinedBehaviorSanitizer
# (scripts/test-sanitizer.sh --nucleo, in build-asan/).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
# AMBREL_JOBS=<n> limits the parallel compile and test jobs (default: one per processor).
jobs="${AMBREL_JOBS:-$(nproc)}"
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
(
  cd "$here/build"
  export QT_QPA_PLATFORM=offscreen
  ctest --output-on-failure -j "$jobs"
)
"$here/scripts/test-sanitizer.sh" --nucleo
