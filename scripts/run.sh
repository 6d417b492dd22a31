#!/usr/bin/env bash
# Installs what is missing, builds the two programs of the release preset and starts Tagora.
# With a display: the window (vexlor). Without one: vexlor-cli with the arguments given
# (for example --json FILE), or its usage when there are none.
#
# Standard output belongs to the program alone (scripts/run.sh --json f.flv > f.json): whatever
# the install and the build print goes to standard error. Relative paths among the arguments are
# taken from the folder the script is run in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exec 3>&1 1>&2
"$root/scripts/install-deps.sh" run
(
  cd "$root"
  cmake --preset release >/dev/null
  cmake --build --preset release --target vexlor vexlor-cli
)
exec 1>&3 3>&-
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec "$root/build/bin/vexlor" "$@"
elif [[ $# -gt 0 ]]; then
  exec "$root/build/bin/vexlor-cli" "$@"
else
  exec "$root/build/bin/vexlor-cli" --help
fi
