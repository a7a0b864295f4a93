#!/usr/bin/env bash
# The build folder follows the debug information asked for on every run:
# KEL_LINE_TABLES=1 (CI) configures the product with line tables only, and
# a later run without it goes back to CMake's full debug information,
# saying that it recompiles, instead of keeping the flags CMake has cached.
# Checked on a small project of its own, so that it configures in a second.
# Exits 1 on the first failed check.
set -u
top=${1:?source folder}
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kel-configure.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(flags LANGUAGES CXX)\n' >"$work/src/CMakeLists.txt"
. "$top/scripts/configure.sh"
flags() { sed -n 's/^CMAKE_CXX_FLAGS_RELWITHDEBINFO:STRING=//p' "$work/build/CMakeCache.txt"; }

KEL_LINE_TABLES=1 kel_configure "$work/src" "$work/build" 2>"$work/err" || fail "configure for CI: $(cat "$work/err")"
[ "$(flags)" = "-O2 -g1 -DNDEBUG" ] || fail "CI flags: $(flags)"
[ ! -s "$work/err" ] || fail "a new folder is not a change: $(cat "$work/err")"

(unset KEL_LINE_TABLES; kel_configure "$work/src" "$work/build") 2>"$work/err" || fail "configure: $(cat "$work/err")"
[ "$(flags)" = "-O2 -g -DNDEBUG" ] || fail "the cached CI flags were kept: $(flags)"
grep -q 'instead of "-O2 -g1 -DNDEBUG"' "$work/err" || fail "the change was not said: $(cat "$work/err")"

KEL_LINE_TABLES=0 kel_configure "$work/src" "$work/build" 2>"$work/err" || fail "configure again: $(cat "$work/err")"
[ "$(flags)" = "-O2 -g -DNDEBUG" ] || fail "flags of a second run: $(flags)"
[ ! -s "$work/err" ] || fail "the same flags are no change: $(cat "$work/err")"
echo "ok"
