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
run_all() {
  for i in $(seq "$runs"); do
    KEL_ADMIN_PASSWORD=$KEL_TEST_PGPASSWORD "$tool" --port "$KEL_TEST_PGPORT" --database "bench_$i" --owner bench
  done
}
export -f run_all
export tool runs
exec "$top/bench/with-cluster.sh" bash -c run_all
