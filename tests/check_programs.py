#!/usr/bin/env python3
"""Checks that every program the sources and scripts start comes with the
packages of scripts/deps, so that a freshly installed machine that ran
scripts/deps has all of them.

Programs looked for:
- in C++ sources, the literal program of QProcess::start, startDetached,
  execute and setProgram, and of the helpers whose program parameter goes
  to one of them (a call of a helper counts in its own file and in the files
  that include the header of its name);
- in shell scripts (every *.sh and every file with a sh or bash first line),
  the first word of each command, after variable assignments and the
  wrappers that run another program (sudo, exec, env, runuser ... --);
  variables set once to a fixed text or default are put in; a word that
  still holds a variable is the project's own (a built program, a script).
Shell built-ins and keywords and the functions the scripts define are not
programs.

A program is brought by scripts/deps when the Debian package owning it is
one of the packages listed there, one they depend on (Depends, Pre-Depends,
all the way down; recommendations are not installed), or one of the base
system (Essential or Priority required: what debootstrap --variant=minbase
installs). A program that is not installed at all also fails: scripts/deps
has not brought it.

Usage: check_programs.py SOURCE_FOLDER
Prints one line per program that is missing or not brought and exits 1
then; with --list it also prints every program found and its package.
"""

import os
import re
import shutil
import subprocess
import sys

SKIP_DIRS = {".git", "fuzz-corpus"}

SHELL_WORDS = {
    # keywords
    "if", "then", "else", "elif", "fi", "case", "esac", "for", "select", "while", "until", "do", "done",
    "in", "function", "time", "coproc", "{", "}", "!", "[[", "]]",
    # built-ins of bash and sh
    ".", ":", "[", "alias", "bg", "bind", "break", "builtin", "caller", "cd", "command", "compgen", "complete",
    "compopt", "continue", "declare", "dirs", "disown", "echo", "enable", "eval", "exec", "exit", "export",
    "false", "fc", "fg", "getopts", "hash", "help", "history", "jobs", "kill", "let", "local", "logout",
    "mapfile", "popd", "printf", "pushd", "pwd", "read", "readarray", "readonly", "return", "set", "shift",
    "shopt", "source", "suspend", "test", "times", "trap", "true", "type", "typeset", "ulimit", "umask",
    "unalias", "unset", "wait",
}

def source_files(top):
    for root, dirs, files in os.walk(top):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith(".")
                         and not d.startswith("build") and not os.path.exists(os.path.join(root, d, "CMakeCache.txt")))
        for f in sorted(files):
            yield os.path.join(root, f)


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as fh:
            return fh.read()
    except OSError:
        return ""


def is_shell_script(path, text):
    if path.endswith(".sh"):
        return True
    first = text.split("\n", 1)[0]
    return first.startswith("#!") and re.search(r"\b(ba)?sh\b", first) is not None


# ---------------------------------------------------------------- C++

LITERAL = r'(?:QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8|QString)?\(?\s*"([^"\\]+)"'


def starters(text):
    """The start calls of a file: on its QProcess objects, and the static
    QProcess::execute and startDetached."""
    names = set(re.findall(r'\bQProcess\s*[*&]?\s*([A-Za-z_]\w*)\s*[;({=]', text))
    alternatives = ["QProcess::(?:execute|startDetached)"]
    if names:
        alternatives.append(r'\b(?:%s)\s*(?:\.|->)\s*(?:start|startDetached|setProgram)' % "|".join(sorted(names)))
    return r'(?:%s)\(\s*' % "|".join(alternatives)


def cpp_programs(files):
    """(program, file) pairs of the C++ sources."""
    found = []
    texts = {f: read(f) for f in files}
    stem = lambda path: os.path.splitext(os.path.basename(path))[0]
    includes = {f: set(stem(i) for i in re.findall(r'#include\s+"([^"]+)"', t)) for f, t in texts.items()}
    headers = {}
    for f, t in texts.items():
        if f.endswith(".h") and "QProcess" in t:
            headers.setdefault(stem(f), []).append(t)

    def with_headers(f):
        """The file's text and that of its own header (a member declared
        there is started here)."""
        return texts[f] + "".join(headers.get(stem(f), [])) if f.endswith(".cpp") else texts[f]

    # Helpers whose program parameter reaches a start call: name -> files
    # that define them.
    helpers = {}
    definition = re.compile(r'\b([A-Za-z_]\w*)\s*\(\s*const\s+QString\s*&\s*([A-Za-z_]\w*)[^)]*\)\s*(?:const\s*)?\{')
    for f, text in texts.items():
        if "QProcess" not in text:
            continue
        start = starters(with_headers(f))
        for m in definition.finditer(text):
            name, param = m.group(1), m.group(2)
            if re.search(start + re.escape(param) + r'\b', body_of(text, m.end() - 1)):
                helpers.setdefault(name, set()).add(f)
    for f, text in texts.items():
        if "QProcess" in text:
            for m in re.finditer(starters(with_headers(f)) + LITERAL, text):
                found.append((m.group(1), f))
        for name, defined_in in helpers.items():
            if not any(d == f or stem(d) in includes[f] for d in defined_in):
                continue
            for m in re.finditer(r'(?<![\w.>:])' + re.escape(name) + r'\(\s*' + LITERAL, text):
                found.append((m.group(1), f))
    return found


def body_of(text, brace):
    depth = 0
    for i in range(brace, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return text[brace:i + 1]
    return text[brace:]


# ---------------------------------------------------------------- shell

class ShellScanner:
    """Splits shell text into simple commands (lists of words, quotes
    removed; a word with an expansion keeps its "$"). Commands inside $( ),
    backquotes and "bash -c" texts are commands too; here-documents,
    comments, arithmetic, redirection targets, "case" patterns and
    "for ... in" lists are not."""

    def __init__(self, text):
        self.t = text
        self.i = 0
        self.commands = []
        self.functions = set()
        self.words = []
        self.word = None          # None: no word begun
        self.skip_word = False    # the next word is a redirection's target
        self.heredocs = []
        self.cases = []           # per open "case": True while reading a pattern

    # -- words and commands
    def add(self, text):
        self.word = (self.word or "") + text

    def end_word(self):
        if self.word is None:
            return
        w, self.word = self.word, None
        if self.skip_word:
            self.skip_word = False
            return
        if self.cases and self.cases[-1]:
            if w == "esac":
                self.cases.pop()
            return                # a pattern
        self.words.append(w)
        if len(self.words) == 3 and self.words[0] == "case" and w == "in":
            self.words = []
            self.cases.append(True)

    def end_command(self):
        self.end_word()
        self.skip_word = False
        if self.words:
            if self.words[0] == "esac" and self.cases:
                self.cases.pop()
            self.commands.append(self.words)
        self.words = []

    # -- helpers
    def peek(self, k=0):
        j = self.i + k
        return self.t[j] if j < len(self.t) else ""

    def matching(self, open_ch, close_ch, start):
        """Index of the close_ch that ends the group opened at start,
        skipping quoted text."""
        depth, j, quote = 0, start, None
        while j < len(self.t):
            ch = self.t[j]
            if quote:
                if ch == "\\" and quote == '"':
                    j += 1
                elif ch == quote:
                    quote = None
            elif ch == "\\":
                j += 1
            elif ch in "'\"":
                quote = ch
            elif ch == open_ch:
                depth += 1
            elif ch == close_ch:
                depth -= 1
                if depth == 0:
                    return j
            j += 1
        return len(self.t) - 1

    def substitution(self, inner):
        sub = ShellScanner(inner)
        sub.scan()
        self.commands.extend(sub.commands)
        self.functions |= sub.functions

    def dollar(self):
        """At a "$": an expansion; its commands are scanned, the word keeps
        a "$" (or the ${NAME} text for a later substitution)."""
        if self.t.startswith("$((", self.i):
            end = self.matching("(", ")", self.i + 1)
            self.add("$")
            self.i = end + 1
        elif self.peek(1) == "(":
            end = self.matching("(", ")", self.i + 1)
            self.substitution(self.t[self.i + 2:end])
            self.add("$")
            self.i = end + 1
        elif self.peek(1) == "{":
            end = self.matching("{", "}", self.i + 1)
            self.add(self.t[self.i:end + 1])
            self.i = end + 1
        else:
            self.add("$")
            self.i += 1

    def double_quoted(self):
        self.add("")
        self.i += 1
        while self.i < len(self.t) and self.t[self.i] != '"':
            ch = self.t[self.i]
            if ch == "\\":
                self.add(self.peek(1))
                self.i += 2
            elif ch == "$":
                self.dollar()
            elif ch == "`":
                end = self.t.find("`", self.i + 1)
                end = len(self.t) if end < 0 else end
                self.substitution(self.t[self.i + 1:end])
                self.add("$")
                self.i = end + 1
            else:
                self.add(ch)
                self.i += 1
        self.i += 1

    def redirection(self):
        # a word of digits just before it names a descriptor
        if self.word is not None and self.word.isdigit():
            self.word = None
        self.end_word()
        t = self.t
        if t.startswith("<<<", self.i):
            self.i += 3
            self.skip_word = True
            return
        if t.startswith("<<", self.i):
            self.i += 2
            if self.peek() == "-":
                self.i += 1
            while self.peek() in " \t":
                self.i += 1
            m = re.match(r"""['"]?([A-Za-z_][\w-]*)['"]?""", t[self.i:])
            if m:
                self.heredocs.append(m.group(1))
                self.i += m.end()
            return
        if self.peek(1) == "(":
            # <( ) and >( ): a process substitution, its commands follow
            self.end_command()
            self.i += 1
            return
        self.i += 1
        while self.peek() in "<>|":
            self.i += 1
        if self.peek() == "&":
            self.i += 1
            m = re.match(r"\d+-?|-", t[self.i:])
            if m:
                self.i += m.end()
                return
        self.skip_word = True

    def newline(self):
        self.end_command()
        self.i += 1
        for delimiter in self.heredocs:
            while self.i < len(self.t):
                end = self.t.find("\n", self.i)
                end = len(self.t) if end < 0 else end
                line = self.t[self.i:end]
                self.i = end + 1
                if line.strip() == delimiter:
                    break
        self.heredocs = []

    def scan(self):
        t = self.t
        while self.i < len(t):
            ch = t[self.i]
            if ch == "\\":
                if self.peek(1) != "\n":
                    self.add(self.peek(1))
                self.i += 2
            elif ch == "'":
                end = t.find("'", self.i + 1)
                end = len(t) if end < 0 else end
                self.add(t[self.i + 1:end])
                self.i = end + 1
            elif ch == '"':
                self.double_quoted()
            elif ch == "$":
                self.dollar()
            elif ch == "`":
                end = t.find("`", self.i + 1)
                end = len(t) if end < 0 else end
                self.substitution(t[self.i + 1:end])
                self.add("$")
                self.i = end + 1
            elif ch == "#" and self.word is None:
                end = t.find("\n", self.i)
                self.i = len(t) if end < 0 else end
            elif ch in " \t":
                self.end_word()
                self.i += 1
            elif ch == "\n":
                self.newline()
            elif ch in "<>":
                self.redirection()
            elif ch == "&" and self.peek(1) == ">":
                self.end_word()
                self.i += 1
                self.redirection()
            elif ch in ";&|":
                self.end_command()
                if ch == ";" and self.peek(1) == ";":
                    self.i += 1
                    if self.cases:
                        self.cases[-1] = True
                self.i += 1
                while self.peek() in "&|":
                    self.i += 1
            elif ch == "(":
                if self.word is not None and self.word.endswith("="):
                    end = self.matching("(", ")", self.i)
                    self.add("(...)")     # an array: its words are no command
                    self.i = end + 1
                elif re.match(r"\(\s*\)", t[self.i:]) and (self.word is not None or len(self.words) == 1):
                    self.end_word()
                    if len(self.words) == 2 and self.words[0] == "function":
                        self.words = self.words[1:]
                    if len(self.words) == 1:
                        self.functions.add(self.words[0])
                    self.words = []
                    self.i += re.match(r"\(\s*\)", t[self.i:]).end()
                elif self.peek(1) == "(" and self.word is None and not self.words:
                    end = self.matching("(", ")", self.i)
                    self.i = end + 1      # (( arithmetic ))
                elif self.cases and self.cases[-1]:
                    self.i += 1           # "(pattern)"
                else:
                    self.end_command()
                    self.i += 1
            elif ch == ")":
                if self.cases and self.cases[-1]:
                    self.word = None
                    self.cases[-1] = False
                else:
                    self.end_command()
                self.i += 1
            else:
                self.add(ch)
                self.i += 1
        self.end_command()
        return self.commands


def started_programs(words):
    """The programs a simple command starts: the wrappers (sudo, env,
    runuser ... --) and the program they run, each with what follows it."""
    out = []
    if not words or words[0] in ("for", "select", "[[", "function", "case"):
        return out
    i = 0
    while i < len(words):
        w = words[i]
        if w in ("then", "else", "elif", "do", "if", "while", "until", "!", "time", "{", "}"):
            i += 1
        elif re.match(r"^[A-Za-z_]\w*(\[[^]]*\])?\+?=", w):   # an assignment before the command
            i += 1
        elif w == "command" and i + 1 < len(words) and words[i + 1] in ("-v", "-V"):
            break                                               # a look-up, not a start
        elif w in ("sudo", "$SUDO", "${SUDO}", "nice", "nohup", "setsid", "stdbuf", "xargs", "exec", "command"):
            out.append((w, words[i + 1:]))
            i += 1
            while i < len(words) and words[i].startswith("-"):
                i += 1
        elif w == "env":
            out.append((w, words[i + 1:]))
            i += 1
            while i < len(words) and (words[i].startswith("-") or "=" in words[i]):
                i += 1
        elif w == "runuser":
            out.append((w, words[i + 1:]))
            rest = words[i + 1:]
            if "--" not in rest:
                break
            i = i + 1 + rest.index("--") + 1
        elif w == "timeout":
            out.append((w, words[i + 1:]))
            i += 2
        else:
            out.append((w, words[i + 1:]))
            break
    return out


def shell_programs(path, text, functions, constants):
    found = []
    todo = [text]
    while todo:
        for words in ShellScanner(todo.pop()).scan():
            for w, args in started_programs(words):
                if w in functions:
                    # A function handed a program by its path runs it
                    # (kel_as_pg "$KEL_PGBIN/initdb" ...).
                    if not args:
                        continue
                    w = args[0]
                    args = args[1:]
                    if not substitute(w, constants).startswith("/"):
                        continue
                w = substitute(w, constants)
                if "$" in w or not re.match(r"^[A-Za-z0-9_./+-]+$", w) or w in SHELL_WORDS or w in functions:
                    continue
                found.append((w, path))
                # the script of "bash -c TEXT" is scanned too
                if os.path.basename(w) in ("bash", "sh") and "-c" in args:
                    k = args.index("-c") + 1
                    if k < len(args) and "$" not in args[k]:
                        todo.append(args[k])
    return found


def shell_definitions(texts):
    """Functions the scripts define, and variables given one fixed text or
    default (NAME=${NAME:-/usr/sbin/cupsd})."""
    functions, constants = set(), {}
    for text in texts:
        scanner = ShellScanner(text)
        for words in scanner.scan():
            for w in words:
                m = re.match(r"^([A-Za-z_]\w*)=\$\{\1:-([^}$]*)\}$", w)
                if m:
                    constants[m.group(1)] = m.group(2)
        functions |= scanner.functions
    return functions, constants


def substitute(word, constants):
    def put(m):
        name = m.group(1) or m.group(2)
        return constants.get(name, m.group(0))
    return re.sub(r"\$\{([A-Za-z_]\w*)\}|\$([A-Za-z_]\w*)", put, word)


# ---------------------------------------------------------------- packages

def deps_packages(top):
    text = read(os.path.join(top, "scripts", "deps"))
    m = re.search(r"packages=\((.*?)\)", text, re.S)
    if not m:
        sys.exit("scripts/deps lists no packages=( ... )")
    words = []
    for line in m.group(1).split("\n"):
        words.extend(line.split("#", 1)[0].split())
    return set(words)


def installed_packages():
    out = subprocess.run(
        ["dpkg-query", "-W", "-f=${Package}\t${db:Status-Abbrev}\t${Priority}\t${Essential}\t"
                               "${Depends}\t${Pre-Depends}\t${Provides}\n"],
        capture_output=True, text=True, check=True).stdout
    packages, provides = {}, {}
    for line in out.splitlines():
        name, status, priority, essential, depends, predepends, provided = (line.split("\t") + [""] * 7)[:7]
        if not status.startswith("ii"):
            continue
        packages[name] = (priority, essential, depends + ", " + predepends)
        for p in provided.split(","):
            p = p.split("(")[0].strip().split(":")[0]
            if p:
                provides.setdefault(p, set()).add(name)
    return packages, provides


def brought_packages(listed, packages, provides):
    """The listed packages, what they depend on, and the base system."""
    todo = [p for p in listed if p in packages]
    todo += [p for p, (priority, essential, _) in packages.items() if priority == "required" or essential == "yes"]
    seen = set()
    while todo:
        p = todo.pop()
        if p in seen:
            continue
        seen.add(p)
        for clause in packages[p][2].split(","):
            for alternative in clause.split("|"):
                name = alternative.split("(")[0].strip().split(":")[0]
                if not name:
                    continue
                if name in packages:
                    todo.append(name)
                todo.extend(provides.get(name, ()))
    return seen


def candidate_paths(path):
    out = [path]
    for a, b in (("/usr/bin/", "/bin/"), ("/usr/sbin/", "/sbin/"), ("/usr/lib/", "/lib/")):
        if path.startswith(a):
            out.append(b + path[len(a):])
        elif path.startswith(b):
            out.append(a + path[len(b):])
    real = os.path.realpath(path)
    if real != path:
        out.extend(candidate_paths(real))
    return out


def owners(paths):
    """Path -> owning packages, for the paths dpkg knows."""
    if not paths:
        return {}
    out = subprocess.run(["dpkg-query", "-S"] + sorted(paths), capture_output=True, text=True).stdout
    found = {}
    for line in out.splitlines():
        if line.startswith("diversion "):
            continue
        names, _, path = line.partition(": ")
        found.setdefault(path.strip(), set()).update(n.strip().split(":")[0] for n in names.split(","))
    return found


def locate(program):
    if program.startswith("/nonexistent/"):
        return program   # a program a test means to be missing
    if "/" in program:
        return program if os.path.isfile(program) and os.access(program, os.X_OK) else None
    # The folders of a freshly installed system, whatever this shell's PATH
    # puts before them.
    return shutil.which(program, path="/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin")


def main(argv):
    listing = "--list" in argv
    args = [a for a in argv[1:] if a != "--list"]
    if len(args) != 1:
        sys.exit(__doc__)
    top = os.path.abspath(args[0])
    files = list(source_files(top))
    cpp = [f for f in files if f.endswith((".cpp", ".h"))]
    shell = [(f, read(f)) for f in files if not f.endswith((".cpp", ".h"))]
    shell = [(f, t) for f, t in shell if is_shell_script(f, t)]
    functions, constants = shell_definitions(t for _, t in shell)

    started = cpp_programs(cpp)
    for f, t in shell:
        started.extend(shell_programs(f, t, functions, constants))

    where = {}
    for program, f in started:
        where.setdefault(program, set()).add(os.path.relpath(f, top))

    listed = deps_packages(top)
    packages, provides = installed_packages()
    missing_from_system = sorted(p for p in listed if p not in packages)
    brought = brought_packages(listed, packages, provides)

    located = {p: locate(p) for p in where}
    paths = set()
    for path in located.values():
        if path:
            paths.update(candidate_paths(path))
    known = owners(paths)

    faults = []
    for p in missing_from_system:
        faults.append("scripts/deps lists %s, which is not installed: run scripts/deps" % p)
    for program in sorted(where):
        files_of = ", ".join(sorted(where[program]))
        path = located[program]
        if not path:
            faults.append("%s (started by %s) is not installed: no package of scripts/deps brings it"
                          % (program, files_of))
            continue
        if path.startswith("/nonexistent/"):
            continue
        pkgs = set()
        for c in candidate_paths(path):
            pkgs |= known.get(c, set())
        if not pkgs:
            faults.append("%s (%s, started by %s) belongs to no Debian package" % (program, path, files_of))
        elif not pkgs & brought:
            faults.append("%s (%s, started by %s) comes from %s, which scripts/deps does not bring"
                          % (program, path, files_of, " or ".join(sorted(pkgs))))
        if listing:
            print("%-24s %-40s %s" % (program, path, ",".join(sorted(pkgs))))
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
