#!/usr/bin/env bash
# Starts the desktop program in the test VM under Xvfb, with the keyboard plugged as a USB
# gadget on the real kernel, and saves a picture of the screen once the program has had time
# to find the keyboard.
#   screenshot-desktop.sh <build dir> <output.png> [seconds to wait, default 30]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?build directory}" && pwd)
output=${2:?output PNG}
wait=${3:-30}
[[ $wait =~ ^[0-9]+$ ]] || { echo "screenshot-desktop: seconds must be a number" >&2; exit 2; }
out=$(mktemp -d "${TMPDIR:-/tmp}/ravo-screenshot.XXXXXX")
trap 'rm -rf "$out"' EXIT

# Inside the VM: the program, the wait, the picture. Nothing reads the program's window but
# the picture, so a fixed wait is all there is to wait for.
inside='
  "$0/bin/ravo-tkl-rgb" >"$RAVO_VM_OUT/program.log" 2>&1 &
  program=$!
  sleep "$1"
  import -window root "$RAVO_VM_OUT/screen.png"
  kill "$program"
  wait "$program" 2>/dev/null
  true'
"$here/run-in-vm.sh" --devices keyboard --gadget "$build/bin/ravo-gadget" --out "$out" \
  --timeout $((wait + 200)) --env QT_QPA_PLATFORM=xcb -- \
  dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24" \
  bash -c "$inside" "$build" "$wait"
[ -s "$out/screen.png" ] || { echo "screenshot-desktop: no picture" >&2; cat "$out/program.log" >&2 || true; exit 1; }
cp "$out/screen.png" "$output"
echo "saved $output"
