#!/usr/bin/env bash
# Configures and builds into build/ (warnings are errors under CI): the targets named on the
# command line (e.g. quenlor quenlor-init), everything when none are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
werror=OFF
[ -n "${CI:-}" ] && [ "${CI}" != false ] && werror=ON
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# ccache, where a developer has it, shares object files between work trees.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ ! -f "$root/build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$root/build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLOR_WERROR=$werror "${launcher[@]}"
else
  cmake -S "$root" -B "$root/build" -DQUENLOR_WERROR=$werror >/dev/null
fi
# Sources are globbed: a header that joins a target later can miss its moc step in an old build
# tree. One retry with every moc stamp dropped mends that; a real error fails again.
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
if ! cmake --build "$root/build" --parallel "$(nproc 2>/dev/null || echo 2)" "${targets[@]}"; then
  find "$root/build" -path '*_autogen/timestamp' -delete
  cmake --build "$root/build" --parallel "$(nproc 2>/dev/null || echo 2)" "${targets[@]}"
fi
