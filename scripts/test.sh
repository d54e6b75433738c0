#!/usr/bin/env bash
# Installs what is missing, checks the format, builds with warnings as errors, and runs every
# test: the whole suite on a normal build with the layer check (the tests labelled "kernel" on
# their own, in the test VM), a short fuzz run, then the tests labelled "asan" under
# AddressSanitizer+UndefinedBehaviorSanitizer and the tests labelled "threads" under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

# Names of the test programs carrying a label (each test is named after its program).
labelled_tests() {
  ctest --test-dir "$1" -N -L "$2" | sed -n 's/^ *Test *#[0-9]*: *//p'
}

bash scripts/check-format.sh
bash scripts/build.sh default
ctest --test-dir build --output-on-failure -j "$jobs" -LE kernel
# The Debian package: made, installed with apt-get (as root), started and removed.
bash scripts/check-deb.sh build
# The real kernel's HID stack with the keyboard as a USB gadget, in a VM of its own (one boot).
if [ "${RAVO_SKIP_KERNEL_VM:-0}" != 1 ]; then
  ctest --test-dir build --output-on-failure -L kernel
fi

# The fuzz targets build with clang and libFuzzer; each fuzzer runs 45 s over its seed corpus.
bash scripts/fuzz-smoke.sh 45

if [ "${RAVO_SKIP_SANITIZERS:-0}" != 1 ]; then
  # The sanitizer trees build only the test programs they run.
  bash scripts/build.sh asan --target ravo_runtime_data
  bash scripts/build.sh asan --target $(labelled_tests build-asan asan)
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" -L asan

  bash scripts/build.sh tsan --target ravo_runtime_data
  bash scripts/build.sh tsan --target $(labelled_tests build-tsan threads)
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/support/tsan.supp" \
    ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L threads
fi
