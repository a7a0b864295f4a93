#!/usr/bin/env bash
# The layer check itself: on a small tree that keeps the order it passes;
# each planted violation (a layer, a step of the subsystems, a widget in
# core/ or platform/) makes it fail and name the file.
set -u
check=${1:?check_layers.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A Qt Widgets header folder of two class headers and one plain header.
mkdir -p "$work/qtwidgets"
touch "$work/qtwidgets/QDialog" "$work/qtwidgets/QComboBox" "$work/qtwidgets/qdialog.h"

tree=$work/src
mkdir -p "$tree"
put() {  # put FILE INCLUDE-LINE...
  local file=$tree/$1; shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}
put platform/db/Db.h '#include <QString>'
put core/Dm.cpp '#include "platform/db/Db.h"' '#include "ui/MirtDialog.h"' '#include <QClipboard>'
put ui/Form.cpp '#include "core/Dm.h"' '#include <QDialog>'
put masterdata/goods/Goods.cpp '#include "reports/money/MoneyReports.h"' '#include "reports/base/ReportGrid.h"'
put reports/sales/SalesReports.cpp '#include "reports/output/MirtReports.h"' '#include "reports/money/Money.h"'
put documents/sales/Invoice.cpp '#include "masterdata/goods/Goods.h"' '#include "reports/sales/SalesReports.h"'
put lists/sales/List.cpp '#include "documents/sales/Invoice.h"'
put reports/cash/Cash.cpp '#include "documents/base/Base.h"' '#include "lists/sales/List.h"'
put exchange/jpk/Jpk.cpp '#include "reports/base/BaseRaportForm.h"' '#include "exchange/xml/XmlBinding.h"'
put maintenance/backup/Backup.cpp '#include "updater/Update.h"'
put app/Kel.cpp '#include "reports/cash/Cash.h"'
put tests/core/DmTest.cpp '#include "app/Kel.h"' '#include <QDialog>'
git -C "$tree" init -q && git -C "$tree" add -A

run() { bash "$check" "$tree" "$work/qtwidgets" >"$work/out" 2>&1; }

fail=0
if ! run; then
  echo "the ordered tree is refused:"; cat "$work/out"; fail=1
fi

# Each case: the file planted, the line it holds, a text the report must name.
cases=(
  'core/Bad.cpp|#include "ui/Form.h"|core/Bad.cpp includes ui/Form.h from a higher layer'
  'platform/db/Bad.cpp|#include "core/Dm.h"|platform/db/Bad.cpp includes core/Dm.h'
  'ui/Bad.cpp|#include "documents/sales/Invoice.h"|ui/Bad.cpp includes documents/sales/Invoice.h'
  'documents/Bad.cpp|#include "app/Kel.h"|documents/Bad.cpp includes app/Kel.h'
  'reports/sales/Bad.cpp|#include "documents/base/DocumentUtils.h"|reports/sales/Bad.cpp includes documents/base/DocumentUtils.h from a higher step'
  'masterdata/goods/Bad.cpp|#include "documents/sales/Invoice.h"|masterdata/goods/Bad.cpp includes documents/sales/Invoice.h'
  'documents/sales/Bad.cpp|#include "lists/sales/List.h"|documents/sales/Bad.cpp includes lists/sales/List.h'
  'lists/sales/Bad.cpp|#include "reports/cash/Cash.h"|lists/sales/Bad.cpp includes reports/cash/Cash.h'
  'reports/output/Bad.cpp|#include "masterdata/goods/Goods.h"|reports/output/Bad.cpp includes masterdata/goods/Goods.h'
  'core/Bad.h|#include <QDialog>|core/Bad.h includes the widget header <QDialog>'
  'core/Bad.cpp|#  include <QtWidgets/QComboBox>|core/Bad.cpp includes the widget header <QtWidgets/QComboBox>'
  'platform/report/Bad.cpp|#include <QtWidgets>|platform/report/Bad.cpp includes the widget header <QtWidgets>'
  # No file of core/ or platform/ is let off, the ones that once held widgets included.
  'core/MirtUtils.cpp|#include <QComboBox>|core/MirtUtils.cpp includes the widget header <QComboBox>'
  'platform/report/ReportPreview.h|#include <QDialog>|platform/report/ReportPreview.h includes the widget header <QDialog>'
)
for c in "${cases[@]}"; do
  IFS='|' read -r file line expected <<<"$c"
  put "$file" "$line"
  git -C "$tree" add -A
  if run; then
    echo "not refused: $file with $line"; fail=1
  elif ! grep -qF "$expected" "$work/out"; then
    echo "refused without naming it: $file with $line:"; cat "$work/out"; fail=1
  fi
  git -C "$tree" rm -q -f "$file"
done
exit $fail
