#!/usr/bin/env bash
# The check of the programs started, itself: a small tree whose scripts and
# sources start only what its scripts/deps brings passes (texts that only
# look like commands, in comments, here-documents, quoted programs of awk,
# case patterns and statements of non-process objects, are no programs);
# each planted start of a program that is missing, or that comes from a
# package scripts/deps does not bring, fails and names the program.
set -u
check=${1:?check_programs.py}
python=${2:-python3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tree=$work/src
put() {  # put FILE LINE...
  local file=$tree/$1; shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}
base() {
  rm -rf "$tree"
  put scripts/deps '#!/usr/bin/env bash' 'packages=(' '  socat  # the serial tests' ')'
  put scripts/run '#!/usr/bin/env bash' \
    'set -euo pipefail' \
    'KEL_SH=${KEL_SH:-/bin/sh}' \
    'top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"' \
    'helper() { "$@"; }' \
    '# unzip -p a.xlsx is only a comment' \
    'command -v kel-optional-tool >/dev/null && echo optional' \
    'case "${1:-}" in' \
    '  --list) kel_list=1 ;;' \
    '  kel-pattern-word|-*) shift ;;' \
    'esac' \
    'cat <<EOF >"$top/out"' \
    'kel-in-here-document --not-run' \
    'EOF' \
    "awk '{" \
    '  file = substr($0, 1, 3)' \
    "}' /dev/null" \
    'for word in kel-for-word other; do echo "$word"; done' \
    'helper "$top/build/bin/own_program"' \
    '"$KEL_SH" -c true 2>&1 | sed -n 1p' \
    'socat -V >/dev/null 2>&1 || true'
  put tests/Tool.cpp '#include <QProcess>' \
    'void f() {' \
    '    QProcess p;' \
    '    p.start(QStringLiteral("socat"), {});' \
    '    q.start(QStringLiteral("SELECT kel_not_a_program"), {});' \
    '}'
}
run() { "$python" "$check" "$tree" >"$work/out" 2>&1; }

fail=0
base
if ! run; then
  echo "the tree that starts only what scripts/deps brings is refused:"; cat "$work/out"; fail=1
fi

# Each case: the file planted, its lines joined by "~", the program the
# report must name. All are planted in one tree (a run reads every package's
# file list, which takes seconds), each in a file of its own, so that each
# is caught by itself.
cases=(
  'tests/Bad1.cpp|#include <QProcess>~void f() {~    QProcess unzip;~    unzip.start(QStringLiteral("kel-no-such-program"), {});~}|kel-no-such-program'
  'tests/Bad2.cpp|#include <QProcess>~int g() { return QProcess::execute(QStringLiteral("kel-no-such-static"), {}); }|kel-no-such-static'
  'tests/Run.h|#include <QProcess>~inline QString run(const QString& program, const QStringList& args)~{~    QProcess p;~    p.start(program, args);~    return {};~}|'
  'tests/Bad3.cpp|#include "tests/Run.h"~void g() { run(QStringLiteral("kel-through-a-helper"), {}); }|kel-through-a-helper'
  'scripts/bad1|#!/usr/bin/env bash~kel-no-such-tool --version|kel-no-such-tool'
  'scripts/bad2.sh|x=$(kel-in-substitution; true)|kel-in-substitution'
  'scripts/bad3.sh|if [ -n "$x" ]; then sudo -E kel-after-sudo; fi|kel-after-sudo'
  "scripts/bad4.sh|bash -c 'echo a; kel-in-bash-c'|kel-in-bash-c"
  'scripts/bad5.sh|runuser -u nobody -- kel-after-runuser -x|kel-after-runuser'
  'scripts/bad6.sh|KEL_TOOL=${KEL_TOOL:-/usr/lib/kel/kel-default-path}~"$KEL_TOOL" --run|/usr/lib/kel/kel-default-path'
)
base
for c in "${cases[@]}"; do
  IFS='|' read -r file lines expected <<<"$c"
  IFS='~' read -r -a text <<<"$lines"
  put "$file" "${text[@]}"
done
if run; then
  echo "the planted starts are not refused"; fail=1
fi
for c in "${cases[@]}"; do
  IFS='|' read -r file lines expected <<<"$c"
  if [ -n "$expected" ] && ! grep -qF -- "$expected (" "$work/out"; then
    echo "not named: $expected, started in $file by $lines"; fail=1
  fi
done
if grep -qF 'Run.h' "$work/out"; then
  echo "the helper's own start of its parameter is named:"; cat "$work/out"; fail=1
fi

# A program installed here whose package scripts/deps does not list.
base
put scripts/deps '#!/usr/bin/env bash' 'packages=(' '  locales' ')'
if run || ! grep -qF 'socat (' "$work/out" || ! grep -qF 'which scripts/deps does not bring' "$work/out"; then
  echo "socat without its package in scripts/deps is not refused:"; cat "$work/out"; fail=1
fi
exit $fail
