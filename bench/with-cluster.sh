#!/usr/bin/env bash
# Runs a benchmark program against a throw-away PostgreSQL cluster:
#   bench/with-cluster.sh <program> [arguments...]
# The program finds the server through KEL_TEST_PGHOST, KEL_TEST_PGPORT,
# KEL_TEST_PGUSER and KEL_TEST_PGPASSWORD, as the tests do; the caller's
# PG* variables are dropped first. KEL_TEST_PORT_BASE is where the search
# for a free port starts, as for scripts/test.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$top/scripts/pgcluster.sh"
kel_pg_clean_environment
pgdir=$(kel_pg_folder "${TMPDIR:-/tmp}/kel-bench.$$")
trap 'kel_pg_stop "$pgdir"; rm -rf "$pgdir"' EXIT
password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
kel_pg_init "$pgdir" "$password"
kel_pg_start_free "$pgdir" "${KEL_TEST_PORT_BASE:-55700}"
port=$KEL_PG_PORT
# The windows read and write their settings in a folder of the run's own:
# a list's stored period or view from an earlier run would change what is
# measured, and the user's own settings stay as they were.
export XDG_CONFIG_HOME="$pgdir/config"
mkdir -p "$XDG_CONFIG_HOME"
export KEL_TEST_PGHOST=127.0.0.1 KEL_TEST_PGPORT=$port KEL_TEST_PGUSER=postgres KEL_TEST_PGPASSWORD=$password
"$@"
