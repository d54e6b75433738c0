#!/usr/bin/env bash
# window-appears.sh PROGRAM: starts PROGRAM under its own Xvfb, with the virtual keyboard and
# temporary XDG folders, and succeeds once its main window is on the screen (at most 30 s).
# Run it inside a D-Bus session of its own (dbus-run-session).
set -euo pipefail
program=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ravo-window.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
export XDG_STATE_HOME=$scratch/state XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

exec 5>"$scratch/display"
Xvfb -displayfd 5 -nolisten tcp -screen 0 1280x800x24 >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
exec 5>&-
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  sleep 0.1
done
[ -s "$scratch/display" ] || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
export DISPLAY=":$(head -n1 "$scratch/display")"

RAVO_TKL_VIRTUAL=keyboard "$program" >"$scratch/program.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"RAVO TKL RGB"'; then
    echo "$program: the window appeared"
    exit 0
  fi
  kill -0 "${pids[-1]}" 2>/dev/null || break
  sleep 0.1
done
cat "$scratch/program.log" >&2
fail "$program: the window did not appear"
