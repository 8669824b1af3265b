#!/usr/bin/env bash
# Builds and runs the benchmarks (all, or those whose name contains $1). Each
# prints its own figures: ratios against the raw path on the same data.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
# Lets ccache reuse objects built in another checkout of the same sources.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$repo}
bash scripts/install-deps.sh
cmake --preset dev >/dev/null
# Only the benchmarks and the libraries they link, not the tests.
cmake --build --preset dev --target benchmarks -j "${KALVORA_JOBS:-$(nproc)}"
export QT_QPA_PLATFORM=offscreen
ran=0
for b in build/dev/bench/*; do
    # The folder also holds the build's own subfolders (CMakeFiles, one per benchmark).
    [ -f "$b" ] && [ -x "$b" ] || continue
    case "$(basename "$b")" in *"${1:-}"*) ;; *) continue ;; esac
    echo "== $(basename "$b")"
    "$b"
    ran=$((ran + 1))
done
if [ "$ran" -eq 0 ]; then
    echo "No benchmark's name contains '${1:-}'." >&2
    exit 2
fi
