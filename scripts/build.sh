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
# Globbed sources: when a new header joins a target, its moc step must run again even though
# the old sources did not change, so drop the stamp of every target whose file list changed.
find "$root/build" -name AutogenInfo.json -path '*_autogen.dir/*' | while read -r info; do
  target=$(basename "$(dirname "$info")" .dir)
  stamp=$(dirname "$(dirname "$(dirname "$info")")")/$target/timestamp
  [ -f "$stamp" ] && [ "$info" -nt "$stamp" ] && rm -f "$stamp"
done
cmake --build "$root/build" --parallel "$(nproc 2>/dev/null || echo 2)"
