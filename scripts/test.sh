#!/usr/bin/env bash
# Installs what is missing (the program's packages and the tests'), builds and runs every test:
#   release  the release preset and the whole suite
#   asan     the whole suite again under the address and undefined-behaviour sanitizers
#   tsan     the tests that run threads (hex loader and readers, logger, child processes) under
#            ThreadSanitizer
#   fuzz     every seed and regression input through its fuzz target, then a short bounded run
#            of each target (FUZZ_SECONDS, default 20)
# in that order, stopping at the first failure. TEST_STAGES="release asan" runs only those.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

stages=${TEST_STAGES:-release asan tsan fuzz}
jobs=$(nproc)

stage() { [[ " $stages " == *" $1 "* ]] && echo "== $1" >&2; }

if stage release; then
  cmake --preset release >/dev/null
  cmake --build --preset release
  ctest --preset release -j"$jobs"
fi
if stage asan; then
  cmake --preset asan >/dev/null
  cmake --build --preset asan
  ctest --preset asan -j"$jobs"
fi
if stage tsan; then
  cmake --preset tsan >/dev/null
  cmake --build --preset tsan
  ctest --preset tsan -j"$jobs"
fi
if stage fuzz; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz
  ctest --preset fuzz
  fuzz/run.sh "${FUZZ_SECONDS:-20}"
fi
