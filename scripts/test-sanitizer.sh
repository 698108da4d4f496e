#!/usr/bin/env bash
# The suite under AddressSanitizer and UndefinedBehaviorSanitizer: builds the tests into build-asan/
# with -fsanitize=address,undefined (any report stops the program, so it fails its test) and runs
# them through CTest. Leak detection stays off: Qt keeps allocations of its own until exit.
#   test-sanitizer.sh            every test (and build-asan/tests/gerar)
#   test-sanitizer.sh --nucleo   the platform, tax-file kernel and payables tests only (a smaller
#                                program over about half of the sources; the README's test command)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
# AMBREL_JOBS=<n> limits the parallel compile and test jobs (default: one per processor).
jobs="${AMBREL_JOBS:-$(nproc)}"
export ASAN_OPTIONS="detect_leaks=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
# -O1 and line tables only: a sanitizer build costs far more than the plain one at -O2 -g. Warnings
# stay warnings here: the instrumentation makes GCC see uninitialised values inside the standard
# library that are not there (the plain build is the one held to -Werror).
cmake -S "$here" -B "$here/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DAMBREL_SANITIZE=ON -DAMBREL_WERROR=OFF >/dev/null
cd "$here/build-asan"
if [ "${1:-}" = "--nucleo" ]; then
  cmake --build . -j "$jobs" --target ambrel_tests_nucleo
  ctest --output-on-failure -j "$jobs" -R '^nucleo/'
else
  cmake --build . -j "$jobs" --target ambrel_tests gerar ambrel-bench-sped
  ctest --output-on-failure -j "$jobs" -E '^nucleo/'
fi
