#!/usr/bin/env bash
# Runs a benchmark program against a throw-away company database on a
# throw-away PostgreSQL cluster:
#   bench/with-company.sh <build folder> <database> <program> [arguments...]
# The database is built from the catalogue (owner role "bench"); the program
# gets "--port P --database D" before its own arguments and the
# administrator's password in KEL_ADMIN_PASSWORD.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build=$1
database=$2
shift 2
tool="$build/bin/kel_build_company_db"
bench="$build/bin/$1"
shift
[ -x "$tool" ] && [ -x "$bench" ] || { echo "build first: $tool and $bench" >&2; exit 1; }

. "$top/scripts/pgcluster.sh"
kel_pg_clean_environment
pgdir=$(kel_pg_folder "$build/pgbench.$$")
trap 'kel_pg_stop "$pgdir"; rm -rf "$pgdir"' EXIT
password=bench$$
kel_pg_init "$pgdir" "$password"
kel_pg_start_free "$pgdir" "${KEL_TEST_PORT_BASE:-55800}"
port=$KEL_PG_PORT
# The windows read and write their settings in a folder of the run's own:
# a list's stored period or view from an earlier run would change what is
# measured, and the user's own settings stay as they were.
export XDG_CONFIG_HOME="$pgdir/config"
mkdir -p "$XDG_CONFIG_HOME"

KEL_ADMIN_PASSWORD=$password "$tool" --port "$port" --database "$database" --owner bench >/dev/null
KEL_ADMIN_PASSWORD=$password "$bench" --port "$port" --database "$database" "$@"
