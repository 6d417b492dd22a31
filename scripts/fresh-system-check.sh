#!/usr/bin/env bash
# Runs the README's two commands on a fresh minimal Debian 12, as a new user would: a
# debootstrap'ed system (minbase: no compiler, no Qt, no git) in a folder, entered with chroot.
#   sudo scripts/fresh-system-check.sh [DIR]     (default /var/tmp/tagora-fresh)
# DIR is made with `debootstrap --variant=minbase bookworm` when it holds no system yet, with
# this machine's apt sources; a clean clone of this repository's HEAD goes to DIR/root/tagora
# (the clone of an earlier run is replaced). Inside, it runs
#   scripts/run.sh --json FILE > run.json    the run command, without a display
#   cmake --preset release && cmake --build --preset release && cmake --install build ...
#                                            the README's Installing section, on what the run
#                                            command installed
#   scripts/test.sh                          the test command
#   scripts/test.sh                          once more: a second run must pass too
# and prints the time of each. Needs root and debootstrap; the system in DIR is kept for the
# next run (remove it to start from nothing again).
set -euo pipefail

dir=${1:-/var/tmp/tagora-fresh}
repo=$(cd "$(dirname "$0")/.." && pwd)
[[ $(id -u) -eq 0 ]] || { echo "fresh-system-check: run as root" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "fresh-system-check: needs debootstrap" >&2; exit 1; }

if [[ ! -x "$dir/usr/bin/apt-get" ]]; then
  mkdir -p "$dir"
  debootstrap --variant=minbase bookworm "$dir" http://deb.debian.org/debian >&2
fi
# The sources of this machine, so the fresh system installs from where this one does.
rm -f "$dir/etc/apt/sources.list"
cp -a /etc/apt/sources.list* "$dir/etc/apt/" 2>/dev/null || true
cp /etc/resolv.conf "$dir/etc/resolv.conf"
# This machine's own certificate authorities and npm settings, for a network that reaches the
# npm registry through a proxy of its own (a fresh Debian elsewhere needs neither): the CAs join
# the system's store when the ca-certificates package is installed.
mkdir -p "$dir/usr/local/share/ca-certificates"
cp /usr/local/share/ca-certificates/*.crt "$dir/usr/local/share/ca-certificates/" 2>/dev/null || true
if [[ -f /etc/npmrc ]]; then cp /etc/npmrc "$dir/etc/npmrc"; fi

rm -rf "$dir/root/tagora"
git clone --quiet --no-local "$repo" "$dir/root/tagora"

mounts=(proc sys dev dev/pts)
cleanup() {
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount -l "$dir/${mounts[i]}" 2>/dev/null || true
  done
}
trap cleanup EXIT
mount -t proc proc "$dir/proc"
mount --rbind /sys "$dir/sys"
mount --rbind /dev "$dir/dev"
mount -t devpts devpts "$dir/dev/pts" 2>/dev/null || true
# A system kept from an earlier run has its store already: the CAs copied above join it now.
chroot "$dir" /bin/sh -c 'command -v update-ca-certificates >/dev/null && update-ca-certificates >/dev/null' || true

# A login's environment and nothing of this one: no display, no compiler settings.
in_fresh() {
  chroot "$dir" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "cd /root/tagora && $1"
}

timed() {
  local name=$1 start end
  shift
  start=$(date +%s)
  "$@"
  end=$(date +%s)
  echo "fresh-system-check: $name passed in $((end - start)) s" >&2
}

sample=fuzz/seeds/flv_analysis/h264_baseline_aac.flv
timed "scripts/run.sh --json FILE" \
  in_fresh "scripts/run.sh --json $sample > /root/run.json && head -c 1 /root/run.json | grep -q '^{' \
            && tail -n 1 /root/run.json | grep -q '}\$'"
timed "the Installing section's build and install" \
  in_fresh "cmake --preset release >/dev/null && cmake --build --preset release >/dev/null \
            && cmake --install build --prefix /root/prefix >/dev/null && /root/prefix/bin/vexlor-cli --version"
timed "scripts/test.sh (first run)" in_fresh scripts/test.sh
timed "scripts/test.sh (second run)" in_fresh scripts/test.sh
