#!/usr/bin/env bash
# Builds a throw-away company database on a private cluster and times the
# line saves and value functions of offers and orders.
# Usage: bench/order_values/run.sh [build folder] [runs] [documents] [lines]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$top/build}"
runs="${2:-5}"
documents="${3:-500}"
lines="${4:-20}"
tool="$build/bin/kel_build_company_db"
bench="$build/bin/kel_bench_order_values"
[ -x "$tool" ] && [ -x "$bench" ] || { echo "build first: $tool and $bench" >&2; exit 1; }

. "$top/scripts/pgcluster.sh"
pgdir=$(kel_pg_folder "$build/pgbench.$$")
trap 'kel_pg_stop "$pgdir"; rm -rf "$pgdir"' EXIT
password=bench$$
port=$(kel_free_port 55900)
kel_pg_init "$pgdir" "$password"
kel_pg_start "$pgdir" "$port"

KEL_ADMIN_PASSWORD=$password "$tool" --port "$port" --database bench_orders --owner bench >/dev/null
KEL_ADMIN_PASSWORD=$password "$bench" --port "$port" --database bench_orders --runs "$runs" \
    --documents "$documents" --lines "$lines"
