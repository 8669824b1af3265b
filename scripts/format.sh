#!/usr/bin/env bash
# Formats every C++ file of the repository with its .clang-format, in place; with --check, changes
# nothing and fails naming the files that differ. The include check's sample tree keeps its odd
# spacing on purpose and is left out.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
format=${CLANG_FORMAT:-clang-format}
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' ':!:tests/include_check/tree/*')
if [[ "${1:-}" == "--check" ]]; then
    differ=()
    for f in "${files[@]}"; do
        if ! "$format" --dry-run --Werror "$f" >/dev/null 2>&1; then
            differ+=("$f")
        fi
    done
    if ((${#differ[@]})); then
        echo "${#differ[@]} file(s) differ from .clang-format (bash scripts/format.sh formats them):" >&2
        printf '  %s\n' "${differ[@]}" >&2
        exit 1
    fi
    echo "format: ${#files[@]} files follow .clang-format"
else
    "$format" -i "${files[@]}"
fi
