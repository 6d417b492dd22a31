#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts Tagora.
# With a display: the window (vexlor). Without one: vexlor-cli on FILE, when given.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
cmake --preset release >/dev/null
cmake --build --preset release
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" || ! -x build/bin/vexlor-cli ]]; then
  exec build/bin/vexlor "$@"
else
  exec build/bin/vexlor-cli "$@"
fi
