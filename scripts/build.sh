#!/usr/bin/env bash
# Configures and builds into build/ (warnings are errors under CI).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
werror=OFF
[ -n "${CI:-}" ] && [ "${CI}" != false ] && werror=ON
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f "$root/build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$root/build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLOR_WERROR=$werror
else
  cmake -S "$root" -B "$root/build" -DQUENLOR_WERROR=$werror >/dev/null
fi
cmake --build "$root/build" --parallel "$(nproc 2>/dev/null || echo 2)"
