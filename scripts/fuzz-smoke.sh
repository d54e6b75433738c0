#!/usr/bin/env bash
# Builds the libFuzzer targets (the "fuzz" preset, clang) and runs the profile fuzzer and the
# report descriptor fuzzer over their seed corpora for a short while each. Exits non-zero when the fuzzer finds a fault; the input that
# shows it is left in build-fuzz/artifacts/.
#   scripts/fuzz-smoke.sh [SECONDS]     (each fuzzer; default 60; FUZZ_JOBS build jobs, default 2)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${FUZZ_JOBS:-2}

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --parallel "$jobs"

fuzzer=build-fuzz/bin/fuzz_profile_json
seeds=fuzz/corpus/profile
artifacts=build-fuzz/artifacts
mkdir -p "$artifacts"
# New inputs go to a scratch folder so that the seed corpus stays as it is committed.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "fuzz-smoke: $fuzzer for ${seconds}s over $(find "$seeds" -type f | wc -l) seed files"
"$fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -dict=fuzz/profile.dict -artifact_prefix="$artifacts/" "$scratch" "$seeds"

hidScratch=$(mktemp -d)
trap 'rm -rf "$scratch" "$hidScratch"' EXIT
echo "fuzz-smoke: build-fuzz/bin/fuzz_hid_descriptor for ${seconds}s"
build-fuzz/bin/fuzz_hid_descriptor -max_total_time="$seconds" -timeout=20 -rss_limit_mb=1024 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="$artifacts/" "$hidScratch" fuzz/corpus/hid
