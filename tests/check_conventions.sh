#!/usr/bin/env bash
# Checks two conventions of the program's code and prints each place that
# breaks one; exits 1 when there is one.
#
# 1 Transactions are begun, committed and rolled back only in platform/db/
#   (TransactionGuard, Savepoint, RunUnderSavepoint, BeginTransaction,
#   RollbackQuietly): no other source holds a string literal that is a
#   transaction-control statement ("BEGIN", "COMMIT", "ROLLBACK",
#   "SAVEPOINT " + a name, "START TRANSACTION READ ONLY", ...). Only a
#   literal that is the statement alone counts: SQL text that merely holds
#   the word (a PL/pgSQL "DO $$ ... BEGIN ... END $$" block, a CASE ... END,
#   ON COMMIT DROP) is left alone. Tests, benchmarks and fuzz targets may
#   drive transactions by hand; the SQL catalogue is not C++ and is not read.
#
# 2 Logic that runs inside a transaction throws (kel::db::DbError, a
#   kel::KelException with the Polish text) and never talks to the user:
#   the window catches once and shows once. A file of logic_files below
#   that writes (INSERT INTO, UPDATE ... SET, DELETE FROM in its SQL) calls
#   no message function (ShowInfo, ShowError, AskQuestion and the other
#   functions of ui/MirtDialog.h, TDM::ShowExecError, the message sink,
#   ShowMessage, MessageDlg, QMessageBox). Questions belong to the step
#   before anything is written, which lives in a file of its own.
#
# Usage: check_conventions.sh SOURCE_FOLDER
set -eu
top=${1:?source folder}
cd "$top"

# Logic that writes inside its caller's transaction, one file a line. A
# file named here that is gone is reported, so the list stays true.
logic_files="
documents/sales/InvoiceSaveWrite.cpp
documents/generators/IssueWrites.cpp
documents/generators/LeaseDocuments.cpp
documents/generators/ReceiptWrites.cpp
documents/purchases/PurchaseInvoiceSaveWrite.cpp
documents/purchases/PurchaseSaveQueries.cpp
documents/base/DocumentQueries.cpp
documents/sales/InvoiceLines.cpp
documents/sales/SalesQueries.cpp
documents/purchases/PurchaseQueries.cpp
documents/warehouse/WarehouseQueries.cpp
documents/warehouse/IssueLines.cpp
documents/warehouse/ReceiptLines.cpp
documents/warehouse/InternalOrderLines.cpp
lists/orders/OrderListQueries.cpp
masterdata/customers/CustomerLogic.cpp
masterdata/customers/CustomerPrices.cpp
masterdata/customers/CustomerQueries.cpp
masterdata/goods/GoodsQueries.cpp
masterdata/goodslist/GoodsBulkEdit.cpp
masterdata/goodslist/GoodsListLogic.cpp
masterdata/pricelists/PriceListLogic.cpp
masterdata/users/EditUzytkownikLogic.cpp
documents/receivables/InterestNotes.cpp
documents/production/ProductionLogic.cpp
documents/production/ProductionQueries.cpp
documents/corrections/CorrectionQueries.cpp
documents/corrections/CorrectionReturn.cpp
documents/corrections/CorrectionSave.cpp
documents/leases/LeaseQueries.cpp
documents/orders/OrderQueries.cpp
documents/purchases/DokumentFZWQueries.cpp
documents/purchases/PurchaseCorrectionSave.cpp
documents/warehouse/StocktakingLines.cpp
exchange/edi/EdiOrderImport.cpp
exchange/issuefile/IssueExchange.cpp
lists/links/LinkQueries.cpp
lists/purchases/PurchaseListQueries.cpp
lists/receivables/AdvanceInvoice.cpp
lists/receivables/OpenItems.cpp
lists/stockhistory/StockHistoryQueries.cpp
lists/stockhistory/StocktakingSerials.cpp
lists/warehouse/MoveList.cpp
reports/commissions/CommissionQueries.cpp
documents/stock/CostLots.cpp
documents/generators/ReturnGenerators.cpp
documents/generators/InvoicesFromIssues.cpp
documents/cashbank/SingleSettlement.cpp
documents/conversions/DocumentConversions.cpp
documents/generators/MoveGenerators.cpp
documents/lines/SerialNumbers.cpp
documents/receivables/OpenItems.cpp
documents/sales/InvoiceHeader.cpp
lists/demands/DemandQueries.cpp
lists/warehouse/IssueList.cpp
lists/warehouse/ReceiptList.cpp
masterdata/goodslist/StanyWgMagazynow.cpp
masterdata/languages/Translations.cpp
masterdata/profiles/Profiles.cpp
masterdata/settings/CompanySettings.cpp
masterdata/settings/PrintOptions.cpp
masterdata/users/SelectTowarPrzypiszLogic.cpp
"

bad=0

# --- 1: transaction control outside platform/db/
keywords='BEGIN|START[[:space:]]+TRANSACTION|COMMIT|END|ROLLBACK|ABORT|SAVEPOINT|RELEASE|PREPARE[[:space:]]+TRANSACTION'
lower=$(printf '%s' "$keywords" | tr 'A-Z' 'a-z' | sed 's/\[\[:space:\]\]/[[:space:]]/g')
# The statement alone: the keyword, then plain words only (TO SAVEPOINT,
# READ ONLY, a savepoint's name), an optional ";".
statement() { printf '^"[[:space:]]*(%s)([[:space:]]+[A-Za-z_][A-Za-z_0-9]*)*[[:space:]]*;?[[:space:]]*"$' "$1"; }
upper_re=$(statement "$keywords")
lower_re=$(statement "$lower")
found=$(git ls-files -z -- '*.cpp' '*.h' |
  { grep -zv -E '^(platform/db/|tests/|bench/|fuzz/)' || true; } |
  xargs -0 -r grep -onE '"([^"\\]|\\.)*"' |
  awk -v up="$upper_re" -v low="$lower_re" '{
      i = index($0, ":"); file = substr($0, 1, i - 1); rest = substr($0, i + 1)
      j = index(rest, ":"); line = substr(rest, 1, j - 1); lit = substr(rest, j + 1)
      if (lit ~ up || lit ~ low)
        print file ":" line ": transaction control " lit " outside platform/db/ (use TransactionGuard or Savepoint)"
    }' || true)
if [ -n "$found" ]; then
  printf '%s\n' "$found"
  bad=1
fi

# --- 2: message functions in logic that writes
messages='\b(ShowInfo|ShowError|ShowWarning|AskQuestion|AskThreeWay|ShowProgressMessage|ShowExecError|ShowAkceptacja|ShowMessage|MessageDlg|MessageBox|messageSink)[[:space:]]*\(|QMessageBox'
writes='\b(INSERT[[:space:]]+INTO|UPDATE[[:space:]]+[A-Za-z_".]+[[:space:]]+SET|DELETE[[:space:]]+FROM)\b'
for f in $logic_files; do
  if [ ! -f "$f" ]; then
    echo "$f: named among the logic files but not found"
    bad=1
    continue
  fi
  # Comments do not count: a line's text after // is dropped.
  code=$(sed -e 's#//.*$##' "$f")
  printf '%s\n' "$code" | grep -qE "$writes" || continue
  calls=$(printf '%s\n' "$code" | grep -nE "$messages" || true)
  [ -z "$calls" ] && continue
  printf '%s\n' "$calls" | while IFS= read -r l; do
    echo "$f:${l%%:*}: a message function in logic that writes (throw; the window shows): ${l#*:}"
  done
  bad=1
done

exit $bad
