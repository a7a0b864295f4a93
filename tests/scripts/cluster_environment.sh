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

# The port held is the first one from the base that can be bound: another
# run on this machine may already use the base itself. It is printed
# first, and the search of the cluster starts at it.
hold='import os, socket, subprocess, sys
port = int(sys.argv[1])
s = socket.socket()
while True:
    try:
        s.bind(("127.0.0.1", port))
        break
    except OSError:
        port += 1
        if port > int(sys.argv[1]) + 40:
            raise
print("held: %d" % port, flush=True)
sys.exit(subprocess.call(sys.argv[2:], env=dict(os.environ, KEL_TEST_PORT_BASE=str(port))))'
out=$(PGOPTIONS='-c search_path=x,public' PGDATABASE=nowhere PGHOST=/nonexistent PGUSER=nobody \
  PGSERVICE=none \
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
held=$(sed -n 's/^held: //p' <<<"$out")
port=$(sed -n 's/^port: //p' <<<"$out")
[ -n "$held" ] && [ -n "$port" ] && [ "$port" -gt "$held" ] && [ "$port" -lt $((held + 50)) ] \
  || fail "port $port is not searched from KEL_TEST_PORT_BASE $held past the bound port"
grep -qx 'search_path: "$user", public' <<<"$out" || fail "the server's search_path is not its default"
echo "ok"
