#!/usr/bin/env bash
# A throwaway PostgreSQL server on loopback for the tests.
#   pg.sh start DIR   initdb in DIR, start on a free port, print the connection string
#   pg.sh stop DIR    stop it (DIR is then removed by the caller)
# As root the server runs as the unprivileged user postgres; otherwise as the caller.
set -euo pipefail
cmd=${1:?start|stop}; dir=${2:?directory}
# With pipefail a failing ls (no server installed) would end the script before its message.
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
[ -x "$bin/initdb" ] || { echo "找不到 PostgreSQL 服务器程序 (initdb)。" >&2; exit 1; }
as=()
if [ "$(id -u)" -eq 0 ]; then
  as=(runuser -u postgres --)
fi
case "$cmd" in
start)
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  password=quenlor-test
  printf '%s\n' "$password" > "$dir/pw"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/pw"
  "${as[@]}" "$bin/initdb" -D "$dir/data" -U quenlor --pwfile="$dir/pw" --auth=scram-sha-256 \
      -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  port=$(( 20000 + RANDOM % 20000 ))
  while (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$(( port + 1 )); done
  "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start >/dev/null \
      || { cat "$dir/server.log" >&2; exit 1; }
  echo "Provider=PostgreSQL;Data Source=127.0.0.1:$port;Initial Catalog=postgres;User ID=quenlor;Password=$password"
  ;;
stop)
  [ -d "$dir/data" ] && "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
  ;;
esac
