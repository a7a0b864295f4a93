#!/usr/bin/env bash
# Times a 200-line goods issue with and without the warehouse triggers, on a
# throw-away company database.
# Usage: bench/stock_triggers/run.sh [build folder] [runs]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
exec "$here/../with-company.sh" "${1:-$here/../../build}" bench_stock kel_bench_stock_triggers --runs "${2:-5}"
