#!/usr/bin/env bash
# Installs the Debian packages Tagora needs, only those that are missing.
#   scripts/install-deps.sh run    build and run the program
#   scripts/install-deps.sh test   also everything the tests, fuzzers and benchmarks use
set -euo pipefail

run_pkgs=(
  cmake ninja-build g++ pkg-config
  libboost-system-dev libboost-filesystem-dev libboost-thread-dev libboost-date-time-dev
  librtmp-dev rtmpdump libcurl4-openssl-dev ca-certificates rapidjson-dev fonts-noto-cjk qt6-translations-l10n
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools linguist-qt6 libgl-dev
)
test_pkgs=(
  libgtest-dev libgmock-dev
  ffmpeg flvmeta nginx libnginx-mod-rtmp openssl
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  xvfb xauth openbox xdotool x11-utils
  clang libclang-rt-14-dev time
  desktop-file-utils dpkg-dev file lintian appstream bash-completion
)

pkgs=("${run_pkgs[@]}")
if [[ "${1:-run}" == test ]]; then
  pkgs+=("${test_pkgs[@]}")
fi

missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# The Enhanced RTMP fixtures' generator (tests/fixtures/enhanced) runs on node and npm; a
# machine that has both already, from whatever source, keeps them.
if [[ "${1:-run}" == test ]] && ! { command -v node && command -v npm; } >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
# The nginx package would start a system-wide server on port 80; the tests start their own.
DEBIAN_FRONTEND=noninteractive RUNLEVEL=1 "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
