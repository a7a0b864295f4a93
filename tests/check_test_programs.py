#!/usr/bin/env python3
"""Checks the test programs that several CTest tests share.

Each such test runs only the test cases of its own files (KEL_TEST_FILES).
Over the tests of one program, every test case of the program must run
exactly once: a case in no test's files would never run, a case in two
would run twice against two databases. A run of a test under another
locale (KEL_TEST_LOCALE, kel_add_locale_runs) repeats that test on
purpose: it must run the same cases as a test of its program, and is not
counted. Usage: check_test_programs.py BUILD
"""
import collections
import json
import os
import subprocess
import sys


def listed(program, env):
    out = subprocess.run([program, '--gtest_list_tests'], env=env, capture_output=True, text=True)
    if out.returncode != 0:
        return None, out.stderr.strip()
    cases, suite = [], None
    for line in out.stdout.splitlines():
        if not line.strip() or line.startswith('Note:'):
            continue
        if not line.startswith(' '):
            suite = line.split('#')[0].strip()
        else:
            cases.append(suite + line.split('#')[0].strip())
    return cases, None


def main():
    build = sys.argv[1]
    shown = subprocess.run(['ctest', '--test-dir', build, '--show-only=json-v1'], capture_output=True, text=True,
                           check=True)
    programs = collections.defaultdict(list)
    for test in json.loads(shown.stdout)['tests']:
        env = {}
        for prop in test.get('properties', []):
            if prop['name'] == 'ENVIRONMENT':
                env = dict(v.split('=', 1) for v in prop['value'])
        if 'KEL_TEST_FILES' in env and test.get('command'):
            programs[test['command'][0]].append((test['name'], env))
    failures = []
    base = {k: v for k, v in os.environ.items() if not k.startswith(('GTEST_', 'KEL_TEST_'))}
    base['QT_QPA_PLATFORM'] = 'offscreen'
    for program, tests in sorted(programs.items()):
        everything, error = listed(program, base)
        if everything is None:
            failures.append(f'{program}: {error}')
            continue
        runs = collections.Counter()
        files = set()
        for name, env in tests:
            if 'KEL_TEST_LOCALE' in env:
                continue
            cases, error = listed(program, {**base, **env})
            if not cases:
                failures.append(f'{name}: runs no test case ({error or "none listed"})')
                continue
            runs.update(cases)
            files.add(env['KEL_TEST_FILES'])
        for name, env in tests:
            if 'KEL_TEST_LOCALE' in env and env['KEL_TEST_FILES'] not in files:
                failures.append(f'{name}: repeats no test of its program')
        for case in everything:
            if runs[case] == 0:
                failures.append(f'{os.path.basename(program)}: {case} is in no test\'s files')
            elif runs[case] > 1:
                failures.append(f'{os.path.basename(program)}: {case} runs in {runs[case]} tests')
    for f in failures:
        print(f)
    print(f'{len(programs)} shared test programs checked')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
