#!/usr/bin/env bash
# Runs a command inside a small VM with a real Linux kernel whose USB bus carries the named
# virtual devices as USB HID gadgets (served by ravo-gadget). The VM sees this machine's files
# read only, with its own /tmp (a folder below the host's /tmp is shown in place); the command
# runs as root in the current folder. Prints the command's output and exits with its status
# (125: the VM itself failed).
#
#   run-in-vm.sh [--devices keyboard,keyboard-receiver] [--timeout SECONDS]
#                [--env NAME=VALUE]... [--gadget PATH] [--out DIR] [--] COMMAND [ARG...]
#
# Inside, RAVO_GADGET names the runner and RAVO_GADGET_SOCKET its control socket, through
# which the command plugs, unplugs and upsets the devices ("$RAVO_GADGET" ctl help). Files the
# command leaves in $RAVO_VM_OUT are copied to DIR.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

devices=""
limit=240
gadget=${RAVO_GADGET:-$repo/build/bin/ravo-gadget}
envs=()
out=""
while [ $# -gt 0 ]; do
  case $1 in
    --devices) devices=$2; shift 2 ;;
    --timeout) limit=$2; shift 2 ;;
    --env) envs+=("$2"); shift 2 ;;
    --gadget) gadget=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "run-in-vm: unknown option $1" >&2; exit 125 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "run-in-vm: no command" >&2; exit 125; }
[[ $limit =~ ^[0-9]+$ ]] || { echo "run-in-vm: --timeout takes seconds" >&2; exit 125; }
for assignment in "${envs[@]}"; do
  [[ $assignment =~ ^[A-Za-z_][A-Za-z0-9_]*= ]] ||
    { echo "run-in-vm: --env takes NAME=VALUE, not \"$assignment\"" >&2; exit 125; }
done
for tool in qemu-system-x86_64 cpio; do
  command -v "$tool" >/dev/null || { echo "run-in-vm: $tool is missing" >&2; exit 125; }
done
if [ -n "$devices" ] && [ ! -x "$gadget" ]; then
  echo "run-in-vm: no gadget runner at $gadget (build ravo-gadget)" >&2
  exit 125
fi
if [ "$PWD" = /tmp ]; then
  echo "run-in-vm: the VM has its own /tmp; run from a folder below it or elsewhere" >&2
  exit 125
fi

mapfile -t boot < <(bash "$here/build-initramfs.sh")
[ ${#boot[@]} -eq 2 ] || { echo "run-in-vm: no kernel or initramfs" >&2; exit 125; }

job=$(mktemp -d "${TMPDIR:-/tmp}/ravo-vm.XXXXXX")
trap 'rm -rf "$job"' EXIT
mkdir "$job/out"
udcs=$(awk -F, '{ n = 0; for (i = 1; i <= NF; ++i) if ($i != "") ++n; print (n > 0 ? n : 1) }' \
  <<<"$devices")

# The job, run by the VM's init in the chroot. The job folder is /tmp/ravo-vm-job there.
{
  echo '#!/bin/bash'
  echo 'job=/tmp/ravo-vm-job'
  echo 'export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8'
  echo 'export HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/runtime'
  echo 'mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"'
  echo 'export RAVO_VM_OUT=$job/out'
  for assignment in "${envs[@]}"; do
    printf 'export %q\n' "$assignment"
  done
  # The VM's /tmp is its own; a tree below the host's /tmp (a clone there) is shown in place.
  case $PWD in
    /tmp/*)
      top=${PWD#/tmp/}
      top=${top%%/*}
      printf 'mkdir -p /tmp/%q && mount --bind /tmp/.host-tmp/%q /tmp/%q || exit\n' \
        "$top" "$top" "$top"
      ;;
  esac
  printf 'cd %q || exit\n' "$PWD"
  if [ -n "$devices" ]; then
    printf 'export RAVO_GADGET=%q RAVO_GADGET_SOCKET=/tmp/ravo-gadget.sock\n' "$gadget"
    printf '"$RAVO_GADGET" serve --background --socket "$RAVO_GADGET_SOCKET" %q ' "$devices"
    echo '>"$job/gadget.log" 2>&1 || { echo 125 >"$job/status"; exit; }'
  fi
  printf '%q ' "$@"
  echo '>"$job/output" 2>&1 </dev/null'
  echo 'echo $? >"$job/status"'
} >"$job/job.sh"

started=$(date +%s.%N)
set +e
timeout --kill-after=10 "$limit" qemu-system-x86_64 \
  -accel tcg -smp 2 -m 1024 -no-reboot -nodefaults -display none -monitor none \
  -serial "file:$job/console.log" \
  -kernel "${boot[0]}" -initrd "${boot[1]}" \
  -append "console=ttyS0 quiet loglevel=3 panic=-1 ravo.udcs=$udcs" \
  -virtfs local,path=/,mount_tag=host,security_model=none,readonly=on,multidevs=remap \
  -virtfs "local,path=$job,mount_tag=job,security_model=none" \
  >"$job/qemu.log" 2>&1
qemu_status=$?
set -e
elapsed=$(awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }')

[ -f "$job/output" ] && cat "$job/output"
if [ -n "$out" ]; then
  mkdir -p "$out" && cp -r "$job/out/." "$out/"
fi
if [ ! -s "$job/status" ]; then
  echo "run-in-vm: the VM ended without a result after ${elapsed}s (qemu status $qemu_status)" >&2
  for log in qemu.log console.log gadget.log; do
    [ -s "$job/$log" ] && { echo "--- $log" >&2; tail -n 40 "$job/$log" >&2; }
  done
  exit 125
fi
status=$(cat "$job/status")
if [ "$status" != 0 ] && [ -s "$job/gadget.log" ]; then
  echo "--- gadget.log" >&2
  tail -n 40 "$job/gadget.log" >&2
fi
echo "run-in-vm: status $status after ${elapsed}s" >&2
exit "$status"
