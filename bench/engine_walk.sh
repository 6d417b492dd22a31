#!/usr/bin/env bash
# The engine's walk over a generated file of about a million tags (400 MB), side by side with
# `cat FILE > /dev/null` and `flvmeta --check FILE`, all from the page cache.
#
#   bench/engine_walk.sh [FILE]     FILE defaults to bench/data/walk.flv (made when missing)
#
# BUILD_DIR (default build/) is configured and built when the two programs are missing.
# RUNS (default 5): each program runs that many times, interleaved; the best time counts.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
runs=${RUNS:-5}
file=${1:-bench/data/walk.flv}

if [[ ! -x $build/bin/engine_walk || ! -x $build/bin/make_bench_flv ]]; then
  [[ -f $build/CMakeCache.txt ]] || cmake --preset release >/dev/null
  cmake --build "$build" --target engine_walk make_bench_flv >/dev/null
fi
if [[ ! -f $file ]]; then
  mkdir -p "$(dirname "$file")"
  "$build/bin/make_bench_flv" "$file"
fi

# Milliseconds of wall time of one command, output discarded.
ms() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
# Peak RSS in KB of one command (GNU time), or "-" without it.
peak_kb() {
  if [[ -x /usr/bin/time ]]; then
    /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1
  else
    echo "-"
  fi
}
min() { printf '%s\n' "$@" | sort -n | head -1; }

cat "$file" >/dev/null
cat "$file" >/dev/null

cat_ms=() engine_ms=() engine_inner=() flvmeta_ms=()
have_flvmeta=0
command -v flvmeta >/dev/null && have_flvmeta=1
for ((i = 0; i < runs; i++)); do
  cat_ms+=("$(ms sh -c "cat '$file' > /dev/null")")
  start=$(date +%s%N)
  line=$("$build/bin/engine_walk" "$file")
  end=$(date +%s%N)
  engine_ms+=($(((end - start) / 1000000)))
  engine_inner+=("$(sed 's/^wall_ms=\([0-9]*\).*/\1/' <<<"$line")")
  if ((have_flvmeta)); then flvmeta_ms+=("$(ms flvmeta --check "$file")"); fi
done

best_cat=$(min "${cat_ms[@]}")
best_engine=$(min "${engine_ms[@]}")
best_inner=$(min "${engine_inner[@]}")
((best_cat > 0)) || best_cat=1
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

size=$(stat -c %s "$file")
echo "file: $file ($((size / 1000000)) MB), best of $runs runs, page cache warm, $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
printf '%-26s %10s %12s %14s\n' "program" "best ms" "x cat" "peak RSS KB"
printf '%-26s %10s %12s %14s\n' "cat FILE > /dev/null" "$best_cat" "1.00" "$(peak_kb cat "$file")"
printf '%-26s %10s %12s %14s\n' "engine walk (process)" "$best_engine" "$(ratio "$best_engine" "$best_cat")" \
  "$(sed 's/.*rss_peak_kb=\([0-9]*\).*/\1/' <<<"$line")"
printf '%-26s %10s %12s %14s\n' "engine walk (ParseFLVFile)" "$best_inner" "$(ratio "$best_inner" "$best_cat")" "-"
if ((have_flvmeta)); then
  best_flvmeta=$(min "${flvmeta_ms[@]}")
  printf '%-26s %10s %12s %14s\n' "flvmeta --check FILE" "$best_flvmeta" "$(ratio "$best_flvmeta" "$best_cat")" \
    "$(peak_kb flvmeta --check "$file")"
  echo "engine vs flvmeta --check: $(ratio "$best_engine" "$best_flvmeta") (target <= 1)"
fi
echo "engine vs cat: $(ratio "$best_engine" "$best_cat") (target <= 2)"
tags=$(sed 's/.*tags=\([0-9]*\).*/\1/' <<<"$line")
largest=$(sed 's/.*largest_tag=\([0-9]*\).*/\1/' <<<"$line")
growth=$(sed 's/.*growth_kb=\([0-9]*\).*/\1/' <<<"$line")
budget=$(sed 's/.*budget_kb=\([0-9]*\).*/\1/' <<<"$line")
echo "engine memory: $growth KB above the process's start ($tags tags, largest tag $largest bytes);" \
  "budget largest tag + 20 B/tag = $budget KB"
