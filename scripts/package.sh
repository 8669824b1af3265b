#!/usr/bin/env bash
# Builds the Debian package build/package/kalvora_<version>_amd64.deb: the program in a release build,
# its menu entry, icon, AppStream data, manual page and the server's scripts, with the dependencies
# found from the libraries it links. Installs what the build needs first.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$repo}
bash scripts/install-deps.sh
jobs=${KALVORA_JOBS:-$(nproc)}
cmake --preset package >/dev/null
cmake --build --preset package -j "$jobs"
(cd build/package && cpack -G DEB >/dev/null)
deb=$(ls -t build/package/kalvora_*_amd64.deb | head -n 1)
echo "$repo/$deb"
