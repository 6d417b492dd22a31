#!/usr/bin/env bash
# Fuzzes each target for a bounded time, starting from its seeds and its regression inputs.
#
#   fuzz/run.sh [SECONDS] [TARGET...]
#
# SECONDS per target (default 60); TARGETs among flv_analysis, config_store and split (default
# all three). Builds the `fuzz` preset first. What a run learns stays in build-fuzz/corpus/TARGET
# for the next run; an input that fails lands in build-fuzz/artifacts/TARGET/ and the script
# exits with 1 (after the other targets have run). Once its fault is mended, copy the input into
# fuzz/regressions/TARGET/ so that CTest replays it.
#
# FUZZ_FORK=N fuzzes with N processes at once (libFuzzer's -fork), for longer runs by hand.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(flv_analysis config_store split)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# The targets' scratch files (and those of -fork's processes) stay inside the build folder.
export TMPDIR=$PWD/build-fuzz/tmp
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"

status=0
for target in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$target
  artifacts=build-fuzz/artifacts/$target
  mkdir -p "$corpus" "$artifacts"
  inputs=()
  for folder in fuzz/seeds/$target build-fuzz/fuzz/seeds/$target fuzz/regressions/$target; do
    [[ -d $folder ]] && inputs+=("$folder")
  done
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536
           -print_final_stats=1 -artifact_prefix="$artifacts/"
           # librtmp's diagnostics would fill the log; sanitizer reports still show.
           -close_fd_mask=2)
  [[ -f fuzz/$target.dict ]] && options+=(-dict="fuzz/$target.dict")
  [[ -n ${FUZZ_FORK:-} ]] && options+=(-fork="$FUZZ_FORK")
  echo "== $target: ${seconds}s"
  if ! "build-fuzz/bin/${target}_fuzzer" "${options[@]}" "$corpus" "${inputs[@]}"; then
    echo "== $target: FAILED, input kept in $artifacts/" >&2
    status=1
  fi
done
rm -rf "$TMPDIR"
exit $status
