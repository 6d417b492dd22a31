#!/usr/bin/env bash
# Installs what is missing (the program's packages and the tests'), builds and runs every test:
#   release  the release preset and the whole suite, then the Enhanced RTMP fixtures written
#            anew by their generator (scripts/enhanced-fixtures.sh) under the same tests
#   asan     the whole suite again under the address and undefined-behaviour sanitizers
#   tsan     the tests that run threads (hex loader and readers, logger, child processes, capture,
#            the window) under ThreadSanitizer
#   fuzz     every seed and regression input through its fuzz target, then a short bounded run
#            of each target (FUZZ_SECONDS, default 20)
# in that order, stopping at the first failure. TEST_STAGES="release asan" runs only those.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

stages=${TEST_STAGES:-release asan tsan fuzz}
jobs=$(nproc)

# Each stage configures, builds and tests its preset; the fuzz stage then fuzzes a while.
for preset in release asan tsan fuzz; do
  [[ " $stages " == *" $preset "* ]] || continue
  echo "== $preset" >&2
  tests=()
  # The fuzz preset builds no tests; the others must have them, not skip them quietly.
  [[ $preset == fuzz ]] || tests=(-DTAGORA_BUILD_TESTS=ON)
  cmake --preset "$preset" "${tests[@]}" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j"$jobs"
  if [[ $preset == release ]]; then scripts/enhanced-fixtures.sh build; fi
  if [[ $preset == fuzz ]]; then fuzz/run.sh "${FUZZ_SECONDS:-20}"; fi
done
