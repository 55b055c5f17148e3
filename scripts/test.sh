#!/usr/bin/env bash
# The README's test command: dependencies, build, a throwaway PostgreSQL server, every test on
# SQLite and on that server; exits with the tests' status.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
pgdir=$(mktemp -d /tmp/quenlor-pg.XXXXXX)
chmod 755 "$pgdir"
cleanup() { "$root/scripts/pg.sh" stop "$pgdir" || true; rm -rf "$pgdir"; }
trap cleanup EXIT
QUENLOR_TEST_PG=$("$root/scripts/pg.sh" start "$pgdir")
export QUENLOR_TEST_PG
echo "PostgreSQL 测试服务器: ${QUENLOR_TEST_PG%%;Password=*}"
status=0
"$root/scripts/format.sh" --check || status=$?
ctest --test-dir "$root/build" --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "$@" || status=$?
exit $status
