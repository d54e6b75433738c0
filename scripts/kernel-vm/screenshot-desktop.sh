#!/usr/bin/env bash
# Starts the desktop program in the test VM under Xvfb, with the keyboard plugged as a USB
# gadget on the real kernel, and saves a picture of the screen once the program has taken the
# keyboard (its device list says so in its log) and had a moment to draw the page.
#   screenshot-desktop.sh <build dir> <output.png> [most seconds to wait, default 60]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?build directory}" && pwd)
output=${2:?output PNG}
wait=${3:-60}
[[ $wait =~ ^[0-9]+$ ]] || { echo "screenshot-desktop: seconds must be a number" >&2; exit 2; }
out=$(mktemp -d "${TMPDIR:-/tmp}/ravo-screenshot.XXXXXX")
trap 'rm -rf "$out"' EXIT

# Inside the VM: the program, its log followed until the keyboard is added, the picture.
inside='
  log=$RAVO_VM_OUT/program.log
  QT_LOGGING_RULES=ravo.devicelist.debug=true "$0/bin/ravo-tkl-rgb" >"$log" 2>&1 &
  program=$!
  timeout "$1" grep -q -m 1 "添加一个键盘设备" <(tail -n +1 -f "$log") &&
    touch "$RAVO_VM_OUT/keyboard-added"
  sleep 3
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
if [ ! -f "$out/keyboard-added" ]; then
  echo "screenshot-desktop: the program did not take the keyboard within $wait s" >&2
  exit 1
fi
