#!/usr/bin/env bash
# Formats the C++ sources with the root .clang-format; with --check, changes nothing and fails
# when a file is not formatted (the test command runs it so).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
                                     'tools/*.cpp' 'tools/*.h' 'bench/*.cpp' 'bench/*.h')
[ ${#files[@]} -eq 0 ] && exit 0
if [ "${1:-}" = --check ]; then
  if ! clang-format --dry-run -Werror "${files[@]}"; then
    echo "格式检查失败: 请运行 scripts/format.sh 后再提交。" >&2
    exit 1
  fi
else
  clang-format -i "${files[@]}"
fi
