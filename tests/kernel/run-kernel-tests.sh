#!/usr/bin/env bash
# What the kernel-labelled test checks, in one boot of the test VM: the command-line tool
# first (it needs the factory-fresh keyboard), then the hidraw backend's test program.
# Usage (inside the VM): run-kernel-tests.sh <bin folder>
set -u
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:?bin folder}
status=0
echo "== ravo-tkl-cli: USB keyboard against the virtual keyboard"
bash "$here/cli-matches-virtual.sh" "$bin" || status=1
echo "== test_kernel_HidrawKernelTest"
"$here/../support/run-isolated.sh" "$bin/test_kernel_HidrawKernelTest" || status=1
exit $status
