#!/usr/bin/env bash
# Measures how long building a company database from the catalogue takes
# (base script plus every update, as a new company and the test template
# get it). Usage: bench/build_company_db.sh [build folder] [runs]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$top/build}"
runs="${2:-3}"
tool="$build/bin/kel_build_company_db"
[ -x "$tool" ] || { echo "build first: $tool is missing" >&2; exit 1; }

. "$top/scripts/pgcluster.sh"
pgdir=$(kel_pg_folder "$build/pgbench.$$")
trap 'kel_pg_stop "$pgdir"; rm -rf "$pgdir"' EXIT
password=bench$$
port=$(kel_free_port 55700)
kel_pg_init "$pgdir" "$password"
kel_pg_start "$pgdir" "$port"

for i in $(seq "$runs"); do
  KEL_ADMIN_PASSWORD=$password "$tool" --port "$port" --database "bench_$i" --owner bench
done
