#!/usr/bin/env bash
# The static checks of src/: the layering of the includes (tools/check_includes.sh),
# clang-tidy with the checks of .clang-tidy and cppcheck
# with the suppressions of tools/cppcheck-suppressions.txt. Any finding fails.
#
# Usage: tools/static_checks.sh [BUILD_DIR]   (default: build)
# clang-tidy reads the compile commands of BUILD_DIR; they are made there if missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

tidy=$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)
if [ -z "$tidy" ] || ! command -v cppcheck >/dev/null; then
  echo "static checks need clang-tidy and cppcheck: apt-get install -y clang-tidy cppcheck" >&2
  exit 2
fi
if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
fi

status=0

echo "includes: src/"
tools/check_includes.sh || status=1

# The sources the native build compiles: the web page's host (src/web) and the stand-in
# for the image charts belong to the WebAssembly build, whose compiler and headers
# (emscripten's) these tools do not have.
mapfile -t sources < <(find src -name '*.cpp' | sort | while read -r f; do
                         grep -qF "\"$PWD/$f\"" "$build/compile_commands.json" && echo "$f"; done)

echo "clang-tidy: ${#sources[@]} files"
if ! "$tidy" -p "$build" -quiet -j "$(nproc)" "${sources[@]/#/$PWD/}" >"$build/clang-tidy.log" 2>&1; then
  sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E '(warning|error):' | sort -u
  echo "clang-tidy: findings (full output in $build/clang-tidy.log)"
  status=1
fi

echo "cppcheck: src/"
if ! cppcheck --std=c++20 --language=c++ -I src --library=posix \
    --enable=warning,style,performance,portability \
    --suppressions-list=tools/cppcheck-suppressions.txt --inline-suppr \
    --error-exitcode=1 --quiet -j "$(nproc)" -i src/web \
    --template='{file}:{line}: {severity}: {message} [{id}]' src; then
  echo "cppcheck: findings"
  status=1
fi

[ "$status" -eq 0 ] && echo "static checks: clean"
exit "$status"
