#!/usr/bin/env bash
# Installs what the build and the tests need, builds everything with warnings
# as errors and runs the whole test suite in parallel on the offscreen platform.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
# Lets ccache reuse objects built in another checkout of the same sources.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$repo}
bash scripts/install-deps.sh
# KALVORA_JOBS caps the parallel jobs on a machine shared with others.
jobs=${KALVORA_JOBS:-$(nproc)}
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
export QT_QPA_PLATFORM=offscreen
status=0
ctest --preset ci -j "$jobs" "$@" || status=$?
# The sources follow .clang-format; scripts/format.sh formats them.
bash scripts/format.sh --check || status=1
exit "$status"
