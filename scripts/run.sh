#!/usr/bin/env bash
# The README's run command: dependencies, build, a database and de.ini if there are none, start.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
# The program and the init tool only; the test command builds the rest.
"$root/scripts/build.sh" quenlor quenlor-init
bin="$root/build/bin"
cd "$bin"
# A missing data.db is built; so is one without any table (left by an interrupted init of an
# older version). One that has some tables but not all is left alone.
cs="Provider=SQLite;Data Source=data.db"
if [ ! -f data.db ] || ! ./quenlor-init --check "$cs" 2>/dev/null; then
  if ! ./quenlor-init "$cs"; then
    echo "$bin/data.db 不是完整的数据库 (可能是建立数据库时被中断了)。" >&2
    echo "如果里面没有要保留的数据,请删除或移走它,再运行本命令,会建立一个新的数据库;" >&2
    echo "如果有,请在程序的数据库设置中选择正确的数据库文件。" >&2
    exit 1
  fi
fi
if [ ! -f de.ini ]; then
  cp "$root/db/de.ini" de.ini
fi
exec ./quenlor "$@"
