#!/usr/bin/env bash
# The throw-away cluster of the benchmarks (the same routine scripts/test
# uses) must not take the caller's PG* variables: a PGOPTIONS with another
# search_path, a PGDATABASE or a PGHOST of the caller's shell would reach
# every program run against it. It also starts its port search at
# KEL_TEST_PORT_BASE, and a port that looked free but is bound by then (a
# run beside this one took it in between) moves the start to the next one:
# the first port of the search is held bound, not listening, while it runs.
# Exits 1 on the first failed check.
set -u
top=${1:?source folder}
base=${KEL_TEST_PORT_BASE:-56900}
base=$((base + 90))
fail() { echo "FAIL: $*" >&2; exit 1; }

hold='import socket, subprocess, sys
s = socket.socket()
s.bind(("127.0.0.1", int(sys.argv[1])))
sys.exit(subprocess.call(sys.argv[2:]))'
out=$(PGOPTIONS='-c search_path=x,public' PGDATABASE=nowhere PGHOST=/nonexistent PGUSER=nobody \
  PGSERVICE=none KEL_TEST_PORT_BASE=$base \
  python3 -c "$hold" "$base" bash "$top/bench/with-cluster.sh" bash -c '
    env | grep "^PG" | sed "s/^/left: /"
    echo "port: $KEL_TEST_PGPORT"
    PGPASSWORD=$KEL_TEST_PGPASSWORD psql -X -h "$KEL_TEST_PGHOST" -p "$KEL_TEST_PGPORT" -U "$KEL_TEST_PGUSER" \
      -d postgres -Atc "SHOW search_path" | sed "s/^/search_path: /"
    unset PGPASSWORD
  ' 2>&1) || fail "with-cluster.sh failed: $out"

echo "$out"
left=$(grep '^left: ' <<<"$out" || true)
[ -z "$left" ] || fail "PG variables reached the program: $left"
port=$(sed -n 's/^port: //p' <<<"$out")
[ -n "$port" ] && [ "$port" -gt "$base" ] && [ "$port" -lt $((base + 50)) ] \
  || fail "port $port is not searched from KEL_TEST_PORT_BASE $base past the bound port"
grep -qx 'search_path: "$user", public' <<<"$out" || fail "the server's search_path is not its default"
echo "ok"
