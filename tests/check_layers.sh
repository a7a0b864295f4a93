#!/usr/bin/env bash
# Checks the layer order of the source folders: a folder includes only from
# its own layer or a lower one. Lowest first: platform < core < ui < the
# subsystem folders < app; of ui, core includes only the message functions
# (ui/MirtDialog.h, ui/MessageSink.h). Prints each include that breaks the
# order and exits 1 when there is one.
set -eu  # the status is the checker's, whatever grep says of a batch without includes
top=${1:?source folder}
cd "$top"

# Top-level folders that hold sources; a folder not named here is a
# subsystem folder. Tests, benchmarks and tools may include anything.
folders=$(find . -mindepth 1 -maxdepth 1 -type d ! -name '.*' -printf '%f\n')

git ls-files -z -- '*.cpp' '*.h' |
  xargs -0 grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/[^"]*"' |
  awk -v folders="$folders" '
    function layer(f) {
      if (f == "platform") return 0
      if (f == "core") return 1
      if (f == "ui") return 2
      if (f == "app") return 4
      if (f == "tests" || f == "bench" || f == "fuzz" || f == "cmake" || f == "scripts" || f ~ /^build/) return 9
      return 3
    }
    BEGIN {
      n = split(folders, list, "\n")
      for (i = 1; i <= n; i++) known[list[i]] = 1
      bad = 0
    }
    {
      colon = index($0, ":")
      file = substr($0, 1, colon - 1)
      text = substr($0, colon + 1)
      sub(/^[^"]*"/, "", text)
      sub(/".*$/, "", text)
      from = file; sub(/\/.*$/, "", from)
      to = text; sub(/\/.*$/, "", to)
      if (!(to in known)) next
      lf = layer(from); lt = layer(to)
      if (lf >= 9 || lt <= lf) next
      if (from == "core" && (text == "ui/MirtDialog.h" || text == "ui/MessageSink.h")) next
      print file " includes " text " from a higher layer"
      bad = 1
    }
    END { exit bad }'
