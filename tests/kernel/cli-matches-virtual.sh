#!/usr/bin/env bash
# ravo-tkl-cli gives the same answers from the keyboard on the real USB stack as from the
# virtual keyboard, each command in its own process. Runs inside the test VM with both links
# of a factory-fresh keyboard plugged as gadgets. Usage: cli-matches-virtual.sh <bin folder>
set -u
bin=${1:?folder of ravo-tkl-cli}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# Output of one run, with its exit status. $1: usb or virtual; the rest: the command.
run() {
  local side=$1
  shift
  local virtual=()
  [ "$side" = virtual ] && virtual=(--virtual keyboard,keyboard-receiver)
  # The virtual keyboard keeps its memory in this state folder from one run to the next.
  XDG_STATE_HOME=$scratch/state RAVO_TKL_VIRTUAL='' \
    "$bin/ravo-tkl-cli" "${virtual[@]}" "$@" >"$scratch/out" 2>&1
  echo "exit $?"
  # Node names are the buses' own; list rows come in each bus's listing order.
  if [ "$1" = list ]; then
    head -n 1 "$scratch/out"
    tail -n +2 "$scratch/out" | sort
  else
    cat "$scratch/out"
  fi | sed -E 's/#(hidraw[0-9]+|ravovirt_[0-9_]+)#/#NODE#/'
}

# Each step: a line its output must hold, then the command.
steps=(
  '0    keyboard             command  FF1C:0092  \\?\hid#vid_320f&pid_5078&mi_01&col04#NODE#{4d1e55b2-f16f-11cf-88cb-001111000030}'
  list
  'key count: 126' info
  'mode: 1 (column_wave)' 'light get'
  'mode: 4 (spectrum)' 'light set --mode 4 --brightness 3 --color 00FF80'
  'color: 00FF80' 'light get'
  '0         20 00 29  0' 'keys get'
)

# The same steps on each bus in turn; the program would take the USB keyboard first, so it is
# unplugged for the virtual one.
for side in usb virtual; do
  if [ "$side" = virtual ]; then
    "$RAVO_GADGET" ctl keyboard unplug && "$RAVO_GADGET" ctl keyboard-receiver unplug || exit 1
  fi
  for ((i = 0; i < ${#steps[@]}; i += 2)); do
    read -ra command <<<"${steps[i + 1]}"
    run "$side" "${command[@]}" >"$scratch/$side.$i"
  done
done
"$RAVO_GADGET" ctl keyboard plug && "$RAVO_GADGET" ctl keyboard-receiver plug || exit 1

for ((i = 0; i < ${#steps[@]}; i += 2)); do
  must=${steps[i]}
  what=${steps[i + 1]}
  if ! diff -u --label "usb: $what" --label "virtual: $what" "$scratch/usb.$i" "$scratch/virtual.$i"; then
    failures=$((failures + 1))
  elif ! grep -qxF -- "$must" "$scratch/usb.$i" || ! grep -qx 'exit 0' "$scratch/usb.$i"; then
    echo "FAILED $what: no \"$must\" or not exit 0:"
    cat "$scratch/usb.$i"
    failures=$((failures + 1))
  else
    echo "same: $what"
  fi
done

[ $failures -eq 0 ] || { echo "$failures commands differ"; exit 1; }
