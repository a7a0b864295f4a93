#!/usr/bin/env bash
# Times the line saves and value functions of offers and orders, on a
# throw-away company database.
# Usage: bench/order_values/run.sh [build folder] [runs] [documents] [lines]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
exec "$here/../with-company.sh" "${1:-$here/../../build}" bench_orders kel_bench_order_values \
    --runs "${2:-5}" --documents "${3:-500}" --lines "${4:-20}"
