#!/usr/bin/env bash
# The README's run command: dependencies, build, a database and de.ini if there are none, start.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
# The program and the init tool only; the test command builds the rest.
"$root/scripts/build.sh" quenlor quenlor-init
bin="$root/build/bin"
cd "$bin"
if [ ! -f data.db ]; then
  ./quenlor-init "Provider=SQLite;Data Source=data.db"
fi
if [ ! -f de.ini ]; then
  cp "$root/db/de.ini" de.ini
fi
exec ./quenlor "$@"
