#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over the sources of src/, on the compile commands
# of the ci build (configured here when missing); fails on any finding. Arguments narrow it to files
# or folders of src/ (a regular expression as run-clang-tidy takes it).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
jobs=${KALVORA_JOBS:-$(nproc)}
if [[ ! -f build/ci/compile_commands.json ]]; then
    cmake --preset ci >/dev/null
fi
# The generated sources (moc, rcc) are made by the build; the checks read them through their headers.
cmake --build --preset ci -j "$jobs" >/dev/null
# pdfinfo.cpp is left out: qpdf's JSON header does not compile with clang as C++20 (a vector of a type
# still incomplete), so clang-tidy cannot read that one file; gcc builds it with every warning.
if (($#)); then
    run-clang-tidy -p build/ci -j "$jobs" -quiet "$@"
else
    run-clang-tidy -p build/ci -j "$jobs" -quiet "^(?!.*/pdfinfo\\.cpp$).*$repo/src/"
fi
