# Sourced by scripts/test and scripts/run. kel_configure SOURCE BUILD
# configures the build folder as RelWithDebInfo: the product at -O2 with
# full debug information (CMake's own flags for the build type), or, with
# KEL_LINE_TABLES=1 (CI sets it), with line tables only (-g1), which takes
# about a quarter less processor time to compile the product and still
# names the file and line of each frame of a crash. The flags are passed on
# every run, since CMake keeps a cached value otherwise: a folder configured
# once for CI would silently stay so for a developer's next build, and the
# other way round. A change of flags recompiles the whole product, so it is
# said.
kel_configure() {
  local source=$1 build=$2 flags="-O2 -g -DNDEBUG" before=""
  [ "${KEL_LINE_TABLES:-0}" = 1 ] && flags="-O2 -g1 -DNDEBUG"
  if [ -f "$build/CMakeCache.txt" ]; then
    before=$(sed -n 's/^CMAKE_CXX_FLAGS_RELWITHDEBINFO:STRING=//p' "$build/CMakeCache.txt")
    if [ -n "$before" ] && [ "$before" != "$flags" ]; then
      echo "scripts: compiling with \"$flags\" instead of \"$before\": the whole product is compiled again" >&2
    fi
  fi
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$flags" >/dev/null
}
