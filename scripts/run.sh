#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts Tagora.
# With a display: the window (vexlor). Without one: vexlor-cli with the arguments given
# (for example --json FILE), or its usage when there are none.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
cmake --preset release >/dev/null
cmake --build --preset release
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec build/bin/vexlor "$@"
elif [[ $# -gt 0 ]]; then
  exec build/bin/vexlor-cli "$@"
else
  exec build/bin/vexlor-cli --help
fi
