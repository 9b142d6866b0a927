#!/usr/bin/env bash
# The program as a user meets it from the shell: its options, and an installed copy
# finding its pictures when started from another directory.
# Usage: command_line_test.sh <build dir> <source dir>
set -u
build=$1
source=$2
korvane=$build/korvane
failures=0
check() {  # check <description> <command...>
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

out=$("$korvane" --help); status=$?
check "--help exits 0" test "$status" = 0
check "--help says what it is and where the pictures are" \
  bash -c '[[ "$1" == *"light aircraft"* && "$1" == *"share/korvane"* ]]' _ "$out"
out=$("$korvane" --version); status=$?
check "--version exits 0 and names the program" bash -c '[[ $0 == 0 && "$1" == korvane* ]]' "$status" "$out"
err=$("$korvane" --frobnicate 2>&1 >/dev/null); status=$?
check "an unknown argument exits 2" test "$status" = 2
check "with a one-line usage message on standard error" bash -c '[[ "$1" == usage:* && $(wc -l <<<"$1") == 1 ]]' _ "$err"

prefix=$(mktemp -d)
custom=$(mktemp -d)
trap 'rm -rf "$prefix" "$custom"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
# The title, then one glider pass on ENTER alone, then "n": the closing picture.
keys=$'\n\n\n\n\n\n\n\n\n\n\nn\nn\n'
out=$(cd / && printf '%s' "$keys" | "$prefix/bin/korvane"); status=$?
check "the installed program ends normally from /" test "$status" = 0
check "it shows its title picture" grep -q "Press any key to begin" <<<"$out"
check "and its closing picture" grep -q "Thank you for designing with KORVANE" <<<"$out"

# Installed with a data folder of its own choice (CMAKE_INSTALL_DATADIR), it finds its
# pictures there. A build of its own, unoptimised: only the lookup differs.
cmake -S "$source" -B "$custom/build" -G Ninja -DKORVANE_TESTS=OFF -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_INSTALL_DATADIR=lib/pictures >/dev/null &&
  cmake --build "$custom/build" --target korvane pictures >/dev/null &&
  cmake --install "$custom/build" --prefix "$custom/prefix" >/dev/null
check "CMAKE_INSTALL_DATADIR places the pictures" test -f "$custom/prefix/lib/pictures/korvane/korvaneb.bsv"
check "and nothing goes to share/" test ! -e "$custom/prefix/share"
out=$(cd / && printf '%s' "$keys" | "$custom/prefix/bin/korvane"); status=$?
check "the program installed so ends normally from /" test "$status" = 0
check "with its title and closing pictures" bash -c \
  '[[ "$1" == *"Press any key to begin"* && "$1" == *"Thank you for designing with KORVANE"* ]]' _ "$out"

# Beside the executable itself, when there is no share/korvane/.
alone=$(mktemp -d)
cp "$korvane" "$build/korvaneb.bsv" "$build/korvanee.bsv" "$alone/"
out=$(cd / && printf '%s' "$keys" | "$alone/korvane"); status=$?
rm -rf "$alone"
check "a copy beside its pictures works from /" test "$status" = 0

# No picture anywhere: "File not found", before anything else, status 1.
bare=$(mktemp -d)
cp "$korvane" "$bare/"
out=$(cd "$bare" && printf '%s' "$keys" | ./korvane); status=$?
rm -rf "$bare"
check "a missing title picture fails with status 1" test "$status" = 1
check "and the report is the first line" bash -c '[[ "$(head -n 2 <<<"$1")" == $'"'"'\nFile not found in module KORVANE1 at address '"'"'* ]]' _ "$out"

exit $((failures > 0))
