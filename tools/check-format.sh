#!/bin/sh
# Fails when a C++ file of the tree differs from .clang-format; `tools/check-format.sh --fix` rewrites them.
set -eu
cd "$(dirname "$0")/.."
files=$(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  echo "$files" | xargs clang-format -i
else
  echo "$files" | xargs clang-format --dry-run --Werror
fi
