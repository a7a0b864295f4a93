#!/usr/bin/env bash
# The named-numbers check itself: on a small tree that names its rights it
# passes; each planted number (a literal right, a cast, a constant of its
# own) makes it fail and name the file and line.
set -u
check=${1:?check_named_numbers.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tree=$work/src
mkdir -p "$tree"
put() {  # put FILE LINE...
  local file=$tree/$1; shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}
put core/Rights.h 'enum class Right : int { None = 0, ViewWarehouseDocuments = 401 };' \
  'constexpr int RightId(Right R) { return static_cast<int>(R); }'
put core/MirtRights.h '// HasRight(userId, 401, false) names no right: this is a comment.' \
  'bool HasRight(int userId, Right right, bool showMessage);' \
  'constexpr int ExternalSalesRightsGroup = -1;'
put documents/sales/Invoice.cpp 'void f() {' \
  '    if (HasRight(CurrentUserId, Right::ViewWarehouseDocuments, true)) {}' \
  '    LogUserAction(Right::None, group, CurrentUserId, text, c);' \
  '    const Right r = static_cast<Right>(q.field(0).asInteger());' \
  '    q.setParam(QStringLiteral("P"), RightId(Right::ViewWarehouseDocuments));' \
  '}'
put tests/core/RightsTest.cpp 'EXPECT_TRUE(HasRight(-1, static_cast<Right>(999999), true));' \
  'static constexpr int SettlementRightId = 306;'
git -C "$tree" init -q && git -C "$tree" add -A

run() { bash "$check" "$tree" >"$work/out" 2>&1; }

fail=0
if ! run; then
  echo "the named tree is refused:"; cat "$work/out"; fail=1
fi

# Each case: the file planted, its lines joined by "~", the text the report must name.
cases=(
  'lists/sales/Bad.cpp|void f() { if (!HasRight(CurrentUserId, 401, true)) return; }|lists/sales/Bad.cpp:1: a right as a number'
  'lists/sales/Bad.cpp|void f() {~    bool b = HasRight(User(),~                      401, false);~}|lists/sales/Bad.cpp:2: a right as a number'
  'ui/Bad.cpp|void f() { HasWarehouseRight(1, static_cast<Right>(401), 2, true); }|ui/Bad.cpp:1: a right as a number'
  'ui/Bad.cpp|void f() { DisableActionWithoutRight(CurrentUserId, 401, a); }|ui/Bad.cpp:1: a right as a number'
  'ui/Bad.cpp|void f() { LogUserAction(401, g, u, t, c); }|ui/Bad.cpp:1: a right as a number'
  'ui/Bad.cpp|const Right r = Right(401);|ui/Bad.cpp:1: a number cast to Right'
  'masterdata/goods/Bad.cpp|namespace {~constexpr int RightX = 401;~}|masterdata/goods/Bad.cpp:2: a constant of its own for a right'
  'masterdata/goods/Bad.h|const int RightX = 401;|masterdata/goods/Bad.h:1: a constant of its own for a right'
  'lists/sales/Bad.cpp|static constexpr int kRightPrint = 103;|lists/sales/Bad.cpp:1: a constant of its own for a right'
)
for c in "${cases[@]}"; do
  IFS='|' read -r file lines expected <<<"$c"
  IFS='~' read -r -a text <<<"$lines"
  put "$file" "${text[@]}"
  git -C "$tree" add -A
  if run; then
    echo "not refused: $file with $lines"; fail=1
  elif ! grep -qF "$expected" "$work/out"; then
    echo "refused without naming it: $file with $lines:"; cat "$work/out"; fail=1
  fi
  git -C "$tree" rm -q -f "$file"
done
exit $fail
