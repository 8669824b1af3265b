#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs one for a bounded
# time: scripts/fuzz.sh TARGET [SECONDS]  (TARGET: fuzz_xml, fuzz_rtf, ...).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
target=${1:?name a fuzz target}
seconds=${2:-60}
bash scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "$target" -j "${KALVORA_JOBS:-$(nproc)}"
corpus=build/fuzz/corpus/$target
mkdir -p "$corpus"
seeds=fuzz/$target/seeds
[ -d "$seeds" ] || seeds=
export QT_QPA_PLATFORM=offscreen
# Any sanitizer report ends the run with a failure (UBSan on its own only prints and goes on), so a
# finding is never lost in the fuzzer's output; the input that caused it is left as crash-* here.
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
"build/fuzz/bin/$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 "$corpus" $seeds
