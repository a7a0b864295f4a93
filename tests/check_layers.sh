#!/usr/bin/env bash
# Checks the layer order of the source folders and prints each include that
# breaks it; exits 1 when there is one.
#
# Layers, lowest first: platform < core < ui < the subsystem folders < app;
# of ui, core includes only the message functions (ui/MirtDialog.h,
# ui/MessageSink.h). A folder includes only from its own layer or a lower
# one.
#
# Inside the subsystem layer, lowest first:
#   1 what the subsystems share: reports/output (document output), reports/base
#     (report window base and period), reports/templates, exchange/xml,
#     exchange/nbp, exchange/workdoc
#   2 the printouts: reports/money, reports/warehouse, reports/sales,
#     reports/rawtext
#   3 masterdata
#   4 documents
#   5 lists
#   6 the report windows and tax files: every other folder of reports/ and
#     exchange/ (reports/cash, reports/sql, exchange/jpk, ...)
# Folders of the same step may include each other. The other subsystem
# folders (updater, connection, fiscal, maintenance) stand beside this order.
#
# core/ and platform/ hold no widgets: an include of a Qt Widgets header there
# is refused.
#
# Usage: check_layers.sh SOURCE_FOLDER [QTWIDGETS_HEADER_FOLDER]
set -eu  # the status is the checker's, whatever grep says of a batch without includes
top=${1:?source folder}
widgets_dir=${2:-}
if [ -z "$widgets_dir" ]; then
  for d in /usr/include/*/qt6/QtWidgets /usr/include/qt6/QtWidgets; do
    [ -d "$d" ] && widgets_dir=$d && break
  done
fi
if [ -z "$widgets_dir" ] || [ ! -d "$widgets_dir" ]; then
  echo "no Qt Widgets header folder (give it as the second argument)" >&2
  exit 2
fi
cd "$top"

# The class headers of Qt Widgets (QDialog, QComboBox, ...), one a line.
widget_headers=$(find "$widgets_dir" -maxdepth 1 -type f ! -name '*.h' -printf '%f\n')

# Top-level folders that hold sources; a folder not named here is a
# subsystem folder. Tests, benchmarks and tools may include anything.
folders=$(find . -mindepth 1 -maxdepth 1 -type d ! -name '.*' -printf '%f\n')

git ls-files -z -- '*.cpp' '*.h' |
  xargs -0 -r grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]+[">]' |
  awk -v folders="$folders" -v widgets="$widget_headers" '
    function layer(f) {
      if (f == "platform") return 0
      if (f == "core") return 1
      if (f == "ui") return 2
      if (f == "app") return 4
      if (f == "tests" || f == "bench" || f == "fuzz" || f == "cmake" || f == "scripts" || f ~ /^build/) return 9
      return 3
    }
    # The step of a subsystem folder (top/sub) inside its layer; 0: beside the order.
    function step(top, inner, key) {
      key = top "/" inner
      if (key == "reports/output" || key == "reports/base" || key == "reports/templates" ||
          key == "exchange/xml" || key == "exchange/nbp" || key == "exchange/workdoc") return 1
      if (key == "reports/money" || key == "reports/warehouse" || key == "reports/sales" ||
          key == "reports/rawtext") return 2
      if (top == "masterdata") return 3
      if (top == "documents") return 4
      if (top == "lists") return 5
      if (top == "reports" || top == "exchange") return 6
      return 0
    }
    function subOf(path, parts) {
      split(path, parts, "/")
      return parts[2]
    }
    BEGIN {
      n = split(folders, list, "\n")
      for (i = 1; i <= n; i++) known[list[i]] = 1
      n = split(widgets, list, "\n")
      for (i = 1; i <= n; i++) if (list[i] != "") widget[list[i]] = 1
      bad = 0
    }
    {
      colon = index($0, ":")
      file = substr($0, 1, colon - 1)
      text = substr($0, colon + 1)
      from = file; sub(/\/.*$/, "", from)
      if (text ~ /^[^"<]*</) {
        # A system header: only the widget rule applies.
        sub(/^[^<]*</, "", text)
        sub(/>.*$/, "", text)
        name = text; sub(/^QtWidgets\//, "", name)
        if ((from == "core" || from == "platform") && (text ~ /^QtWidgets(\/|$)/ || name in widget)) {
          print file " includes the widget header <" text "> (widgets live in ui/ and above)"
          bad = 1
        }
        next
      }
      sub(/^[^"]*"/, "", text)
      sub(/".*$/, "", text)
      if (text !~ /\//) next
      to = text; sub(/\/.*$/, "", to)
      if (!(to in known)) next
      lf = layer(from); lt = layer(to)
      if (lf >= 9) next
      if (lt > lf) {
        if (from == "core" && (text == "ui/MirtDialog.h" || text == "ui/MessageSink.h")) next
        print file " includes " text " from a higher layer"
        bad = 1
        next
      }
      if (lf != 3 || lt != 3) next
      sf = step(from, subOf(file)); st = step(to, subOf(text))
      if (sf == 0 || st == 0 || st <= sf) next
      print file " includes " text " from a higher step of the subsystems"
      bad = 1
    }
    END { exit bad }'
