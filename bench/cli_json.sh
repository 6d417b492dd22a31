#!/usr/bin/env bash
# `vexlor-cli --json` over a generated file of about a million tags (400 MB), side by side with
# `flvmeta --full-dump --json` and `ffprobe -show_packets -of json`, all from the page cache and
# all writing to /dev/null.
#
#   bench/cli_json.sh [FILE]     FILE defaults to bench/data/walk.flv (made when missing)
#
# BUILD_DIR (default build/) is configured and built when the programs are missing.
# RUNS (default 3): each program runs that many times, interleaved; the best time counts.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
runs=${RUNS:-3}
file=${1:-bench/data/walk.flv}

if [[ ! -x $build/bin/vexlor-cli || ! -x $build/bin/make_bench_flv ]]; then
  [[ -f $build/CMakeCache.txt ]] || cmake --preset release >/dev/null
  cmake --build "$build" --target vexlor-cli make_bench_flv >/dev/null
fi
if [[ ! -f $file ]]; then
  mkdir -p "$(dirname "$file")"
  "$build/bin/make_bench_flv" "$file"
fi

# "milliseconds peak-KB" of one command with its output discarded (GNU time).
times=$(mktemp)
trap 'rm -f "$times"' EXIT
measure() {
  /usr/bin/time -f '%e %M' -o "$times" "$@" >/dev/null 2>&1 || true
  awk '{ printf "%d %d\n", $1 * 1000, $2 }' "$times"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

[[ -x /usr/bin/time ]] || { echo "GNU time (/usr/bin/time) is needed" >&2; exit 1; }

names=("vexlor-cli --json")
commands=("$build/bin/vexlor-cli --no-limit --json $file")
if command -v flvmeta >/dev/null; then
  names+=("flvmeta --full-dump --json")
  commands+=("flvmeta --full-dump --json $file")
fi
if command -v ffprobe >/dev/null; then
  names+=("ffprobe -show_packets -of json")
  commands+=("ffprobe -v quiet -show_packets -of json $file")
fi

cat "$file" >/dev/null
cat "$file" >/dev/null

declare -a best_ms peak_kb
for ((i = 0; i < ${#commands[@]}; i++)); do best_ms[i]=999999999 peak_kb[i]=0; done
for ((run = 0; run < runs; run++)); do
  for ((i = 0; i < ${#commands[@]}; i++)); do
    # shellcheck disable=SC2086  # the command lines are split on purpose
    read -r ms kb < <(measure ${commands[i]})
    ((ms < best_ms[i])) && best_ms[i]=$ms
    ((kb > peak_kb[i])) && peak_kb[i]=$kb
  done
done

size=$(stat -c %s "$file")
echo "file: $file ($((size / 1000000)) MB), best of $runs runs, page cache warm, $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
printf '%-32s %10s %14s %14s\n' "program" "best ms" "vexlor-cli / it" "peak RSS KB"
for ((i = 0; i < ${#commands[@]}; i++)); do
  printf '%-32s %10s %14s %14s\n' "${names[i]}" "${best_ms[i]}" \
    "$(ratio "${best_ms[0]}" "${best_ms[i]}")" "${peak_kb[i]}"
done
for ((i = 1; i < ${#commands[@]}; i++)); do
  case ${names[i]} in
    flvmeta*) echo "vexlor-cli vs flvmeta --full-dump --json: $(ratio "${best_ms[0]}" "${best_ms[i]}") (target <= 1)" ;;
    ffprobe*) echo "vexlor-cli vs ffprobe -show_packets -of json: $(ratio "${best_ms[0]}" "${best_ms[i]}") (target <= 0.20)" ;;
  esac
done
