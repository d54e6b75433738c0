#!/usr/bin/env bash
# What the program costs when it stays open all day, each figure printed beside its goal:
#  - start to visible window;
#  - window open on the keyboard page with a moving effect: CPU and wake-ups of the process;
#  - hidden in the tray with a moving and with a still effect: CPU and wake-ups;
#  - resident memory after start and its drift over minutes of streaming with the window open;
#  - plugging the virtual keyboard to its page visible (median of 10, in-process).
#
#   scripts/measure-load.sh [--seconds N] [--memory-minutes M] [--screenshots DIR] [--no-build]
#
# The program runs under a virtual display with a stand-in notification area on a private
# session bus, with one virtual keyboard whose reports take the time a real link needs.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${RAVO_MEASURE_INSIDE:-0}" != 1 ]; then
  seconds=30 minutes=10 shots="" build=1
  while [ $# -gt 0 ]; do
    case "$1" in
      --seconds) seconds=$2; shift 2 ;;
      --memory-minutes) minutes=$2; shift 2 ;;
      --screenshots) shots=$(realpath -m "$2"); shift 2 ;;
      --no-build) build=0; shift ;;
      *) echo "usage: $0 [--seconds N] [--memory-minutes M] [--screenshots DIR] [--no-build]" >&2
         exit 2 ;;
    esac
  done
  if [ "$build" = 1 ]; then
    bash scripts/install-deps.sh
    bash scripts/build.sh default >/dev/null
  fi
  work=$(mktemp -d)
  trap '[ "${MEASURE_KEEP:-0}" = 1 ] || rm -rf "$work"' EXIT
  [ -n "$shots" ] && mkdir -p "$shots"
  export RAVO_MEASURE_INSIDE=1 MEASURE_WORK="$work" MEASURE_SECONDS="$seconds"
  export MEASURE_MINUTES="$minutes" MEASURE_SHOTS="$shots"
  echo "load before the run: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
  dbus-run-session -- xvfb-run -a -s "-screen 0 1100x800x24" "$0"
  echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit $?
fi

work=$MEASURE_WORK
hz=$(getconf CLK_TCK)
# Reports take the time a full-speed link needs (the virtual bus's transfer-time option).
export RAVO_TKL_VIRTUAL=keyboard RAVO_TKL_VIRTUAL_LINK_TIME=1

tray="" app=""
# Says so, with the end of its log, when the program ended on its own.
report_if_gone() {
  [ -n "$app" ] && ! kill -0 "$app" 2>/dev/null || return 0
  wait "$app" 2>/dev/null
  echo "the program ended on its own (status $?); the end of its log:" >&2
  grep -v 'does not support' "$work/program.log" | tail -n 20 >&2
  app=""
}
cleanup() {
  report_if_gone
  [ -n "$app" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null || true
  [ -n "$tray" ] && kill "$tray" 2>/dev/null && wait "$tray" 2>/dev/null || true
  app="" tray=""
}
trap cleanup EXIT

# Polls up to $2 tenths of a second for the text $1 in the stand-in's log.
wait_for_log() {
  for _ in $(seq "$2"); do
    grep -q "$1" "$work/tray.log" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "timed out waiting for the tray icon ($1)" >&2
  return 1
}

window_id() { xwininfo -root -children | awk '/"RAVO TKL RGB"/ {print $1; exit}'; }
map_state() {
  local id
  id=$(window_id)
  [ -n "$id" ] && xwininfo -id "$id" | sed -n 's/^ *Map State: *//p' || echo "not found"
}

# Starts the program in a fresh user folder with the keyboard in mode $1 at speed $2; the
# stand-in hides the window after $3 seconds (negative: never); with $4 = again, in the folder
# of the last run with the same arguments. Sets startup_ms and startup_cpu_ms.
start_program() {
  local home="$work/run-$1-$3"
  [ "${4:-}" = again ] || rm -rf "$home"
  mkdir -p "$home/config" "$home/data" "$home/state" "$home/cache" "$home/runtime"
  chmod 700 "$home/runtime"
  export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state"
  export XDG_CACHE_HOME="$home/cache"
  build/bin/ravo-tkl-cli light set --mode "$1" --speed "$2" >/dev/null
  : >"$work/tray.log"
  /usr/bin/python3 scripts/notification-area-stub.py --activate-after "$3" >"$work/tray.log" 2>&1 &
  tray=$!
  wait_for_log watching 50
  # Top-level windows mapped from now on, as the X server reports them: waiting for the event
  # takes no CPU from the starting program, unlike asking the server over and over.
  exec 3< <(exec stdbuf -oL xev -root -event substructure 2>/dev/null)
  local xev=$!
  sleep 0.2
  local t0 line win
  t0=$(date +%s%N)
  build/bin/ravo-tkl-rgb >"$work/program.log" 2>&1 &
  app=$!
  startup_ms=""
  while IFS= read -r -t 20 line <&3; do
    case $line in
      *"event 0x"*", window 0x"*", override NO")  # a MapNotify's second line
        local now_ns=$(date +%s%N) ticks
        ticks=$(cpu_ticks 2>/dev/null || echo 0)
        win=${line#*window }
        win=${win%%,*}
        if xwininfo -id "$win" 2>/dev/null | grep -q '"RAVO TKL RGB"'; then
          startup_ms=$(((now_ns - t0) / 1000000))
          startup_cpu_ms=$((ticks * 1000 / hz))
          break
        fi
        ;;
    esac
  done
  exec 3<&-
  kill "$xev" 2>/dev/null || true
}

cpu_ticks() { awk '{print $14 + $15}' /proc/"$app"/stat; }
rss_mb() { awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' /proc/"$app"/status; }
# One line per thread: id, name, voluntary context switches so far (each wake-up of a sleeping
# thread is one; a thread preempted by other programs on a busy machine is not woken), CPU
# time on a CPU so far in ns. On a busy machine the wake-ups are the figure to compare between
# runs.
thread_switches() {
  for task in /proc/"$app"/task/*; do
    printf '%s %s %s %s\n' "${task##*/}" "$(tr ' ' '_' <"$task/comm" 2>/dev/null)" \
      "$(awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}' "$task/status" 2>/dev/null)" \
      "$(cut -d' ' -f1 "$task/schedstat" 2>/dev/null)"
  done
}

# Measures for MEASURE_SECONDS; prints CPU % of one core and wake-ups/s beside the goals $2, $3.
measure() {
  local label=$1 cpu_goal=$2 wake_goal=$3 cpu0 cpu1 start end
  cpu0=$(cpu_ticks)
  thread_switches >"$work/threads0"
  start=$(date +%s.%N)
  sleep "$MEASURE_SECONDS"
  cpu1=$(cpu_ticks)
  thread_switches >"$work/threads1"
  end=$(date +%s.%N)
  awk -v c0="$cpu0" -v c1="$cpu1" -v s="$start" -v e="$end" -v hz="$hz" -v label="$label" \
      -v cg="$cpu_goal" -v wg="$wake_goal" -v state="$(map_state)" '
    FNR == NR { before[$1] = $3; ticks[$1] = $4; next }
    ($1 in before) && $3 != "" {
      rate[$2] += $3 - before[$1]; total += $3 - before[$1]; cpu[$2] += $4 - ticks[$1]
      cpuns += $4 - ticks[$1]
    }
    END {
      wall = e - s
      printf "%s (window %s, %.0f s)\n", label, state, wall
      # The sum of the nanosecond counters of the threads; the process total in clock ticks
      # (10 ms each, so 0.05 % over 20 s) is printed beside it as a check.
      printf "  CPU                %8.3f %% of one core    goal <= %s %%   (clock ticks: %.2f %%)\n", \
        cpuns / 1e7 / wall, cg, (c1 - c0) * 100 / hz / wall
      printf "  wake-ups           %8.1f /s               goal <= %s /s\n", total / wall, wg
      printf "    %-16s %10s %10s\n", "thread", "wake-ups/s", "CPU %"
      for (name in rate) if (rate[name] > 0 || cpu[name] > 0)
        printf "    %-16s %10.1f %10.3f\n", name, rate[name] / wall, cpu[name] / 1e7 / wall
    }' "$work/threads0" "$work/threads1"
}

# --- window open, moving effect (mode 1 at speed 2) ---------------------------------------
# The first start in a fresh user folder also creates the user's files (profiles, settings,
# each written through to the disk); every later start reads them.
start_program 1 2 -1
if [ -z "$startup_ms" ]; then
  report_if_gone
  echo "the window did not appear" >&2
  exit 1
fi
first_ms=$startup_ms first_cpu_ms=$startup_cpu_ms
sleep 2
cleanup
start_program 1 2 -1 again
if [ -z "$startup_ms" ]; then
  report_if_gone
  echo "the window did not appear" >&2
  exit 1
fi
sleep 3  # the keyboard's page and the first frames settle
echo "first start, fresh user folder:  ${first_ms} ms (CPU ${first_cpu_ms} ms)"
echo "start to visible window:        ${startup_ms} ms        goal <= 500 ms"
# The wall time grows with whatever else the machine runs; the CPU time spent until then does not.
echo "  CPU time until then:          ${startup_cpu_ms} ms"
echo "resident memory after start:    $(rss_mb) MB        goal <= 80 MB"
if [ -n "$MEASURE_SHOTS" ]; then
  for i in 1 2 3 4 5 6; do
    import -window root "$MEASURE_SHOTS/window-mode1-$i.png"
    sleep 0.15
  done
fi
measure "window open on the keyboard page, moving effect (mode 1, speed 2)" 3 400
cleanup

# --- in the tray: moving (mode 4) and still (mode 6) effects ------------------------------
start_program 4 2 3
wait_for_log activated 300
sleep 3
measure "in the tray, moving effect (mode 4, speed 2)" 0.3 "-"
cleanup
start_program 6 2 3
wait_for_log activated 300
sleep 3
measure "in the tray, still effect (mode 6)" 0.05 25
cleanup

# --- resident memory while streaming with the window open ---------------------------------
if [ "$MEASURE_MINUTES" -gt 0 ]; then
  start_program 1 2 -1
  sleep 3
  first=$(rss_mb) low=$first high=$first
  for minute in $(seq "$MEASURE_MINUTES"); do
    sleep 60
    now=$(rss_mb)
    echo "  memory after $minute min: $now MB"
    low=$(awk -v a="$low" -v b="$now" 'BEGIN {print (b < a ? b : a)}')
    high=$(awk -v a="$high" -v b="$now" 'BEGIN {print (b > a ? b : a)}')
  done
  awk -v f="$first" -v l="$now" -v lo="$low" -v hi="$high" -v m="$MEASURE_MINUTES" 'BEGIN {
    printf "resident memory over %d min streaming, window open: %.1f -> %.1f MB (range %.1f MB)" \
      "   goal: flat within +-2 MB\n", m, f, l, hi - lo }'
  grep -E '^(Rss|Anon)' /proc/"$app"/smaps_rollup | sed 's/^/    /'
  cleanup
fi

# --- plugging the virtual keyboard to its page visible --------------------------------------
if [ -x build/bin/measure_plug_latency ]; then
  MEASURE_PLUGS=10 tests/support/run-isolated.sh build/bin/measure_plug_latency 2>/dev/null |
    sed -n 's/^plug to/plug to/p' | sed 's/$/        goal <= 150 ms/'
fi
