#!/usr/bin/env bash
# What music lighting costs: CPU of ravo-tkl-audio (and, with --program, of ravo-tkl-rgb in
# mode 29 with the virtual keyboard) while music-like sound plays, over N seconds.
#
#   scripts/measure-audio.sh [--seconds N] [--program [--screenshot FILE.png]] [--no-build]
#
# Everything is private: a PulseAudio server with a null sink as the default output, a
# generated signal (notes changing four times a second, with beats) played into it, and a
# session bus. Without --program a stand-in owns the program's bus name and counts the blocks
# the companion sends; with --program the real program runs under a virtual display, in mode 29,
# and starts the companion itself.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${RAVO_MEASURE_INSIDE:-0}" != 1 ]; then
  seconds=60 program=0 build=1 shot=
  while [ $# -gt 0 ]; do
    case "$1" in
      --seconds) seconds=$2; shift 2 ;;
      --program) program=1; shift ;;
      --screenshot) shot=$(realpath -m "$2"); shift 2 ;;
      --no-build) build=0; shift ;;
      *) echo "usage: $0 [--seconds N] [--program [--screenshot FILE.png]] [--no-build]" >&2
         exit 2 ;;
    esac
  done
  if [ "$build" = 1 ]; then
    bash scripts/install-deps.sh
    if [ "$program" = 1 ]; then
      bash scripts/build.sh default --target ravo-tkl-audio ravo-tkl-rgb ravo-tkl-cli >/dev/null
    else
      bash scripts/build.sh default --target ravo-tkl-audio >/dev/null
    fi
  fi
  work=$(mktemp -d)
  trap '[ "${MEASURE_KEEP:-0}" = 1 ] || rm -rf "$work"' EXIT
  export RAVO_MEASURE_INSIDE=1 MEASURE_WORK="$work" MEASURE_SECONDS="$seconds"
  export MEASURE_PROGRAM="$program" MEASURE_SHOT="$shot"
  echo "load before the run: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
  if [ "$program" = 1 ]; then
    dbus-run-session -- xvfb-run -a -s "-screen 0 1100x800x24" "$0"
  else
    dbus-run-session -- "$0"
  fi
  status=$?
  echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit $status
fi

work=$MEASURE_WORK
seconds=$MEASURE_SECONDS
bin=$PWD/build/bin
py=/usr/bin/python3
hz=$(getconf CLK_TCK)
mkdir -p "$work"/{home,data,config,state,cache,runtime/pulse}
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
export XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
export PULSE_RUNTIME_PATH="$work/runtime/pulse"

pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}
trap cleanup EXIT

pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no \
  --load="module-null-sink sink_name=measure_sink" \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$PULSE_RUNTIME_PATH/native" \
  >"$work/pulse.log" 2>&1 &
pids+=($!)
export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native"
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null || { echo "the sound server did not start:" >&2; tail "$work/pulse.log" >&2; exit 1; }

# Notes of a small tune, four a second, each with a decaying beat under it.
cat >"$work/music.py" <<'PY'
import math, struct, sys
rate, notes = 48000, [220, 277, 330, 440, 554, 660, 880, 330, 262, 392, 523, 784]
out = sys.stdout.buffer
n = 0
while True:
    f = notes[(n // 12000) % len(notes)]
    frame = bytearray()
    for i in range(n, n + 12000):
        t = (i % 12000) / rate
        s = 0.3 * math.sin(2 * math.pi * f * i / rate) * math.exp(-3 * t)
        s += 0.3 * math.sin(2 * math.pi * 60 * i / rate) * math.exp(-12 * t)
        frame += struct.pack('<f', s)
    n += 12000
    out.write(frame)
PY
# Warm up the null sink at a short latency (it renders in long stretches otherwise).
$py "$work/music.py" 2>/dev/null | pacat --playback --raw --format=float32le --rate=48000 --channels=1 \
  --latency-msec=20 --device=measure_sink 2>/dev/null &
# (the generator ends with a broken pipe when the player is stopped)
pids+=($!)

owner_pid() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.GetConnectionUnixProcessID "$1" 2>/dev/null |
    sed -n 's/^(uint32 \([0-9]*\),)$/\1/p' || true
}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

if [ "$MEASURE_PROGRAM" = 1 ]; then
  export RAVO_TKL_VIRTUAL=keyboard RAVO_TKL_VIRTUAL_LINK_TIME=1
  # A first start makes the user's keyboard profile; the keyboard and that profile are then
  # put in music mode, and the program started again shows it.
  "$bin/ravo-tkl-cli" --virtual keyboard light set --mode 29 >/dev/null
  "$bin/ravo-tkl-rgb" >"$work/first.log" 2>&1 &
  first=$!
  profiles="$XDG_DATA_HOME/RAVO TKL RGB"
  for _ in $(seq 300); do
    grep -lq '"LightInfo"' "$profiles"/keyboard/*.Json 2>/dev/null && break
    sleep 0.1
  done
  sleep 1
  kill -TERM "$first"
  wait "$first" 2>/dev/null || true
  $py - "$profiles" <<'PY'
import json, pathlib, sys
def music(node):
    if isinstance(node, dict):
        if isinstance(node.get('LightInfo'), dict):
            node['LightInfo']['SelectItem'] = 29
        for v in node.values():
            music(v)
    elif isinstance(node, list):
        for v in node:
            music(v)
changed = 0
for f in (pathlib.Path(sys.argv[1]) / 'keyboard').glob('*.Json'):
    try:
        doc = json.loads(f.read_text(encoding='utf-8'))
    except Exception:
        continue
    music(doc)
    f.write_text(json.dumps(doc, indent=3, ensure_ascii=False), encoding='utf-8')
    changed += 1
print('profiles in music mode: %d' % changed)
PY
  # The companion's own account (it inherits the program's output) shows it was greeted.
  QT_LOGGING_RULES="ravo.audio.debug=true" "$bin/ravo-tkl-rgb" >"$work/program.log" 2>&1 &
  program=$!
  pids+=($program)
else
  cat >"$work/standin.py" <<'PY'
import signal, sys, dbus, dbus.service, dbus.mainloop.glib
from gi.repository import GLib
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
counts = {}
class Link(dbus.service.Object):
    @dbus.service.method('org.ravo.TklRgb.AudioLink', in_signature='iay', byte_arrays=True)
    def CopyData(self, data_id, data):
        counts[int(data_id)] = counts.get(int(data_id), 0) + 1
bus = dbus.SessionBus()
name = dbus.service.BusName('org.ravo.TklRgb', bus)
link = Link(bus, '/org/ravo/TklRgb')
loop = GLib.MainLoop()
def done(*_):
    with open(sys.argv[1], 'w') as f:
        f.write(' '.join('%d:%d' % kv for kv in sorted(counts.items())))
    loop.quit()
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, done)
loop.run()
PY
  $py "$work/standin.py" "$work/counts" &
  standin=$!
  pids+=($standin)
  for _ in $(seq 50); do [ -n "$(owner_pid org.ravo.TklRgb)" ] && break; sleep 0.1; done
  "$bin/ravo-tkl-audio" 2>"$work/companion.log" &
  pids+=($!)
fi

companion=""
for _ in $(seq 200); do
  companion=$(owner_pid org.ravo.TklRgb.AudioRecord)
  [ -n "$companion" ] && break
  sleep 0.1
done
[ -n "$companion" ] || { echo "ravo-tkl-audio did not come up" >&2; exit 1; }
if [ "$MEASURE_PROGRAM" != 1 ]; then
  for c in 0 3 1; do
    gdbus call --session --dest org.ravo.TklRgb.AudioRecord --object-path /org/ravo/TklRgb/AudioRecord \
      --method org.ravo.TklRgb.AudioRecord.Command "$c" 0 >/dev/null
  done
fi
sleep 2  # past the start-up work

c0=$(cpu_ticks "$companion")
[ "$MEASURE_PROGRAM" = 1 ] && p0=$(cpu_ticks "$program")
t0=$(date +%s.%N)
sleep "$seconds"
c1=$(cpu_ticks "$companion")
[ "$MEASURE_PROGRAM" = 1 ] && p1=$(cpu_ticks "$program")
t1=$(date +%s.%N)

percent() { awk -v d="$1" -v hz="$hz" -v s="$(awk -v a="$t0" -v b="$t1" 'BEGIN{print b-a}')" \
  'BEGIN{printf "%.1f %% of one core (%.2f s of CPU in %.1f s)", 100*d/hz/s, d/hz, s}'; }
echo "ravo-tkl-audio: $(percent $((c1 - c0)))"
if [ "$MEASURE_PROGRAM" = 1 ]; then
  echo "ravo-tkl-rgb in mode 29: $(percent $((p1 - p0)))"
  greeted=no
  grep -q 'ravo.audio: command 0' "$work/program.log" && greeted=yes
  echo "the program greeted the companion: $greeted"
  if [ -n "$MEASURE_SHOT" ]; then
    import -window root "$MEASURE_SHOT" && echo "screenshot: $MEASURE_SHOT"
  fi
else
  kill -TERM "$standin"
  wait "$standin" 2>/dev/null || true
  echo "blocks received by the stand-in (data id:count): $(cat "$work/counts" 2>/dev/null)"
fi
