#!/usr/bin/env bash
# The real vexlor under Xvfb with openbox, driven with xdotool as a user would: the "Finish!" of
# `vexlor FILE` and of Starts clicked with the mouse takes the keyboard focus, and Return, Space
# and Escape close it; the close box (Alt+F4) then ends the program with status 0.
#   window_manager_keys_test.sh VEXLOR
# Exits 77 (skipped) when Xvfb, openbox, xdotool or ffmpeg is missing, and under ThreadSanitizer.
set -u
vexlor=${1:?usage: window_manager_keys_test.sh VEXLOR}
if [[ -z ${WM_TEST_INNER:-} ]]; then
  # The X11 platform's own libraries (libX11, libXrender, GLib, D-Bus) are not built with
  # ThreadSanitizer, which takes their locking for races; the window's threads are run under it
  # on the offscreen platform by the window tests.
  [[ -n ${TSAN_OPTIONS:-} ]] && { echo "skipped: not under ThreadSanitizer"; exit 77; }
  for tool in xvfb-run openbox xdotool xprop ffmpeg; do
    command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
  done
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  ffmpeg -v error -f lavfi -i testsrc=size=176x144:rate=25 -t 2 -c:v libx264 -preset ultrafast \
    -y "$work/two.flv" || exit 1
  WM_TEST_INNER=$work exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$vexlor"
fi

work=$WM_TEST_INNER
# Under the address sanitizer: what the X11 platform's libraries keep is theirs, and
# libxkbcommon-x11 hands strndup names that are not NUL-terminated, which strict string
# checks take for an overflow.
export LSAN_OPTIONS="suppressions=$(dirname "$(realpath "$0")")/x11_platform.lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
[[ -n ${ASAN_OPTIONS:-} ]] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fail() {
  echo "FAIL: $*"
  echo "vexlor's output:"
  cat "$work/out.txt"
  exit 1
}
openbox >/dev/null 2>&1 &
wm=$!
program=
cleanup() {
  [[ -n $program ]] && kill "$program" 2>/dev/null
  kill "$wm" 2>/dev/null
}
trap cleanup EXIT
for _ in $(seq 1 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done

visible() { xdotool search --onlyvisible --name '.' 2>/dev/null; }
count() { visible | wc -l; }
# Waits until `count` is $1 (at most 20 s).
wait_count() {
  for _ in $(seq 1 200); do [[ $(count) -eq $1 ]] && return 0; sleep 0.1; done
  return 1
}
# The message box: the visible window that is transient for another visible one (the main
# window is a transient of Qt's hidden group leader).
box() {
  local all w parent
  all=" $(visible | tr '\n' ' ') "
  for w in $all; do
    parent=$(xprop -id "$w" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # //p')
    [[ -n $parent && $all == *" $((parent)) "* ]] && { echo "$w"; return; }
  done
}
expect_box_closed_by() {
  wait_count 2 || fail "no message box after $2"
  local b active
  b=$(box)
  [[ -n $b ]] || fail "no transient window after $2"
  # The window manager may map the box a moment after it is shown.
  for _ in $(seq 1 50); do active=$(xdotool getactivewindow 2>/dev/null); [[ $active == "$b" ]] && break; sleep 0.1; done
  [[ $active == "$b" ]] || fail "after $2 the keyboard is on window $active, not on the box $b"
  xdotool key "$1"
  wait_count 1 || fail "$1 did not close the box after $2"
}

"$vexlor" "$work/two.flv" >"$work/out.txt" 2>&1 &
program=$!
expect_box_closed_by Return "vexlor FILE"
main=$(visible)
for key in space Escape; do
  # The Start button of the English layout, at its middle.
  xdotool mousemove --window "$main" 621 599 click 1
  expect_box_closed_by "$key" "a Start clicked with the mouse"
done
kill -0 "$program" 2>/dev/null || fail "vexlor ended before its window was closed"
xdotool windowactivate --sync "$main" >/dev/null 2>&1
xdotool key alt+F4
for _ in $(seq 1 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && fail "vexlor still runs 10 s after its window was closed"
wait "$program"
status=$?
program=
[[ $status -eq 0 ]] || fail "vexlor ended with status $status"
echo "1 passed, 0 failed"
