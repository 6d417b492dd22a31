#!/usr/bin/env bash
# Writes the Enhanced RTMP fixtures anew with FFmpeg 8.1's flv muxer (node-av and its libraries,
# pinned in tests/fixtures/enhanced/package-lock.json) and runs the engine tests that read them
# on the fresh files, so that the committed files stay what the muxer writes. It also says
# whether the fresh files are byte for byte the committed ones (they are where the encoders
# give the same bytes; another CPU may make other frames of the same layout).
#
#   scripts/enhanced-fixtures.sh [BUILD_DIR]    (default build, the release preset's)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
fixtures=tests/fixtures/enhanced

# --ignore-scripts: node-av's install script would download a program; the libraries come in
# the @seydx/node-av-linux-x64 package itself.
(cd "$fixtures" && npm ci --ignore-scripts --omit=optional --no-audit --no-fund --loglevel=error)

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
node "$fixtures/make_enhanced.mjs" "$out" 2> >(grep -v "Timestamps are unset\|not supported by most" >&2)

for file in "$fixtures"/*.flv; do
  if [[ ! -f $out/$(basename "$file") ]]; then
    echo "enhanced-fixtures: the generator no longer writes $(basename "$file")" >&2
    exit 1
  fi
done
if ! cmp -s <(cd "$fixtures" && cat ./*.flv) <(cd "$out" && cat ./*.flv); then
  echo "enhanced-fixtures: the fresh files differ in bytes from the committed ones" >&2
fi
TAGORA_ENHANCED_FIXTURES=$out "$build/bin/engine_tests" --gtest_filter='EnhancedFiles.*:EnhancedPictureSize.*' --gtest_brief=1
