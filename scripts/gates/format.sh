#!/usr/bin/env bash
# Gate: every C++ source in the tree is formatted as .clang-format says, so a diff shows
# only what changed. Fix with: clang-format -i $(git ls-files '*.cpp' '*.h')
# Usage: format.sh REPO_ROOT
set -euo pipefail
root=$1
cd "$root"
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! out=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  printf '%s\n' "$out" | grep -E '^[^ ].*(error|warning):' | head -40 >&2
  echo "format: sources differ from .clang-format (clang-format -i FILE...)" >&2
  exit 1
fi
echo "format: ${#files[@]} sources formatted"
