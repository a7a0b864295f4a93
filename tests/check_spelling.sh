#!/usr/bin/env bash
# Fails on misspellings that once reached users in captions and messages.
# Each line of the list is a wrong form; the texts the program shows are
# searched in the sources, templates and SQL (tests excluded, since they
# may quote a wrong form to check it is gone).
set -u
top=${1:?source folder}
cd "$top"
wrong=(
  'adminitratora'
  'Frma płatności'
  'Rabort ilości'
  'Rochód'
  'zanaczonych'
)
status=0
for w in "${wrong[@]}"; do
  if hits=$(git ls-files -z -- '*.cpp' '*.h' '*.xml' '*.sql' ':!tests/' | xargs -0 grep -nF -- "$w"); then
    printf '%s\n' "$hits"
    status=1
  fi
done
exit $status
