#!/usr/bin/env bash
# Builds a throw-away company database on a private cluster and times a
# 200-line goods issue with and without the warehouse triggers.
# Usage: bench/stock_triggers/run.sh [build folder] [runs]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$top/build}"
runs="${2:-5}"
tool="$build/bin/kel_build_company_db"
bench="$build/bin/kel_bench_stock_triggers"
[ -x "$tool" ] && [ -x "$bench" ] || { echo "build first: $tool and $bench" >&2; exit 1; }

. "$top/scripts/pgcluster.sh"
pgdir=$(kel_pg_folder "$build/pgbench.$$")
trap 'kel_pg_stop "$pgdir"; rm -rf "$pgdir"' EXIT
password=bench$$
port=$(kel_free_port 55800)
kel_pg_init "$pgdir" "$password"
kel_pg_start "$pgdir" "$port"

KEL_ADMIN_PASSWORD=$password "$tool" --port "$port" --database bench_stock --owner bench >/dev/null
KEL_ADMIN_PASSWORD=$password "$bench" --port "$port" --database bench_stock --runs "$runs"
