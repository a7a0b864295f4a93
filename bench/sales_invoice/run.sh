#!/usr/bin/env bash
# Times a 50-line sales invoice with and without the sales triggers, on a
# throw-away company database.
# Usage: bench/sales_invoice/run.sh [build folder] [runs]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
exec "$here/../with-company.sh" "${1:-$here/../../build}" bench_sales kel_bench_sales_invoice --runs "${2:-15}"
