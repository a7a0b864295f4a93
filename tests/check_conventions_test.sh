#!/usr/bin/env bash
# The conventions check itself: on a small tree that keeps both rules it
# passes; each planted violation (a transaction-control literal outside
# platform/db/, a message function in a logic file that writes) makes it
# fail and name the file.
set -u
check=${1:?check_conventions.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The files the check treats as logic, read from the check so that the
# test follows its list.
mapfile -t logic < <(sed -n '/^logic_files="/,/^"/p' "$check" | sed '1d;$d')
if [ "${#logic[@]}" -lt 2 ]; then
  echo "no logic files found in $check"; exit 1
fi

tree=$work/src
put() {  # put FILE LINE...
  local file=$tree/$1; shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}
# Transaction control where it belongs, and SQL that merely holds the words.
put platform/db/Transaction.cpp 'c.exec(QStringLiteral("START TRANSACTION"));' 'c.exec(QStringLiteral("ROLLBACK"));' \
  'c.exec(QStringLiteral("SAVEPOINT ") + name);'
put tests/core/TxTest.cpp 'c->exec(QStringLiteral("BEGIN"));' 'c->exec(QStringLiteral("COMMIT"));'
put bench/stock/main.cpp 'c.exec(QStringLiteral("BEGIN"));'
put core/Sql.cpp 'q.exec(QStringLiteral("DO $$ DECLARE R record; BEGIN "' '  "END LOOP; END $$"));' \
  'q.exec(QStringLiteral("SELECT CASE WHEN A THEN 1 ELSE 0 "' '  "END AS X, B FROM T"));' \
  'q.exec(QStringLiteral("CREATE TEMP TABLE T (ID integer) ON COMMIT DROP"));' 'const char* b = "Abort";'
# Logic that writes and tells nobody; a window that writes and tells.
for f in "${logic[@]}"; do
  put "$f" 'Query q(C, QStringLiteral("DELETE FROM FS_X_POZYCJA WHERE X_FS = :FS"));'
done
put "${logic[0]}" 'Query q(C, QStringLiteral("INSERT INTO WZ (ID) VALUES (:ID)"));' \
  '// ShowError(...) in a comment does not count'
put "${logic[1]}" 'Query q(C, QStringLiteral("UPDATE FS SET B_WYDANO = true WHERE ID = :ID"));'
put documents/sales/Window.cpp 'Query q(C, QStringLiteral("DELETE FROM FS WHERE ID = :ID"));' 'ShowError(e.message(), this);'
git -C "$tree" init -q && git -C "$tree" add -A

run() { bash "$check" "$tree" >"$work/out" 2>&1; }

fail=0
if ! run; then
  echo "the tree that keeps the conventions is refused:"; cat "$work/out"; fail=1
fi

# Each case: the file planted (or replaced), its line, a text the report must name.
cases=(
  'core/Bad.cpp|c.exec(QStringLiteral("ROLLBACK"));|core/Bad.cpp:1: transaction control "ROLLBACK"'
  'documents/base/Bad.cpp|Main.exec(QStringLiteral("BEGIN"));|documents/base/Bad.cpp:1: transaction control "BEGIN"'
  'masterdata/goods/Bad.cpp|Connection.exec(QStringLiteral("commit;"));|masterdata/goods/Bad.cpp:1: transaction control "commit;"'
  'reports/sql/Bad.cpp|c->exec(QStringLiteral("START TRANSACTION READ ONLY"));|reports/sql/Bad.cpp:1: transaction control'
  'ui/Bad.cpp|c.exec(QStringLiteral("SAVEPOINT ") + name);|ui/Bad.cpp:1: transaction control "SAVEPOINT "'
  'lists/Bad.h|c.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);|lists/Bad.h:1: transaction control'
  "${logic[0]}|INSERT INTO WZ (ID) VALUES (1); ShowError(e.message(), Owner);|${logic[0]}:1: a message function in logic that writes"
  "${logic[1]}|UPDATE FS SET B_WYDANO = true WHERE ID = 1; if (!AskQuestion(text, Owner)) return;|${logic[1]}:1: a message function in logic that writes"
  "${logic[1]}|DELETE FROM FS WHERE ID = 1; MessageDlg(text);|${logic[1]}:1: a message function in logic that writes"
)
for c in "${cases[@]}"; do
  IFS='|' read -r file line expected <<<"$c"
  saved=
  [ -f "$tree/$file" ] && saved=$(cat "$tree/$file")
  put "$file" "$line"
  git -C "$tree" add -A
  if run; then
    echo "not refused: $file with $line"; fail=1
  elif ! grep -qF "$expected" "$work/out"; then
    echo "refused without naming it: $file with $line:"; cat "$work/out"; fail=1
  fi
  if [ -n "$saved" ]; then
    printf '%s\n' "$saved" >"$tree/$file"
  else
    git -C "$tree" rm -q -f "$file"
  fi
  git -C "$tree" add -A
done

# A logic file that is gone is named: the list stays true.
rm "$tree/${logic[0]}"
git -C "$tree" add -A
if run || ! grep -qF "${logic[0]}: named among the logic files but not found" "$work/out"; then
  echo "a missing logic file went unnoticed:"; cat "$work/out"; fail=1
fi
exit $fail
