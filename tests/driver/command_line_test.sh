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
check "--help gives the sizes the dialogue takes: the whole screen, the smallest view" \
  bash -c '[[ "$1" == *"80x30 cells or more"* && "$1" == *"40x10"* && "$1" != *"at least 80x30"* ]]' _ "$out"
check "-h is --help" bash -c '[[ "$("$0" -h)" == "$1" ]]' "$korvane" "$out"
version=$("$korvane" --version); status=$?
check "--version exits 0 and names the program" bash -c '[[ $0 == 0 && "$1" == "korvane "* ]]' "$status" "$version"
check "--help names it the same way" bash -c '[[ "$(head -n 1 <<<"$1")" == "$2 - "* ]]' _ "$out" "$version"
# Arguments not understood: status 2 and one line on standard error naming the argument.
for args in "--frobnicate" "-x" "--help extra" "--version --help" "frob extra"; do
  # shellcheck disable=SC2086
  err=$("$korvane" $args 2>&1 >/dev/null); status=$?
  bad=${args#* }
  [[ $args == --help\ * || $args == --version\ * ]] || bad=${args%% *}
  check "'$args' exits 2" test "$status" = 2
  check "'$args': one line naming '$bad', with the usage" \
    bash -c '[[ "$1" == "korvane: argument not understood: '"'"'$2'"'"'; usage: korvane "* && $(wc -l <<<"$1") == 1 ]]' \
    _ "$err" "$bad"
done

# The argument is quoted as every message quotes one: cut, and what a terminal would act
# on (ESC, BEL, U+202E) escaped.
err=$("$korvane" $'x\e[31m\a\u202ey' 2>&1 >/dev/null)
check "an argument's control characters are escaped" \
  test "$err" = "korvane: argument not understood: 'x\\x1b[31m\\x07\\xe2\\x80\\xaey'; usage: korvane [design|study|plot|quantities|solve|size ... | -h | --help | --version]"
err=$("$korvane" "$(head -c 120000 /dev/zero | tr '\0' a)" 2>&1 >/dev/null)
check "a long argument is cut" bash -c '(( ${#1} < 300 )) && [[ "$1" == *"aaa... (120000 bytes)'"'"'; usage"* ]]' _ "$err"

# Output that cannot be written: one line on standard error and status 1, never 0; the
# same for the dialogue and the study commands.
keys=$'\n\n\n\n\n\n\n\n\n\n\nn\nn\n'
for case in "--help" "--version" "dialogue" "design" "study --vary B=30:40:1" "plot --terminal" "design --help"; do
  args=$case; [[ $case == dialogue ]] && args=
  # shellcheck disable=SC2086
  err=$(cd "$build" && printf '%s' "$keys" | timeout 20 ./korvane $args 2>&1 >/dev/full); status=$?
  check "$case into /dev/full exits 1" test "$status" = 1
  check "$case into /dev/full says so" test "$err" = "korvane: cannot write the output: No space left on device"
  # shellcheck disable=SC2086
  err=$(cd "$build" && printf '%s' "$keys" | timeout 20 ./korvane $args 2>&1 >&-); status=$?
  check "$case with standard output closed exits 1" test "$status" = 1
  check "$case with standard output closed says so" test "$err" = "korvane: cannot write the output: Bad file descriptor"
done

# A closed pipe ends both front ends the same way: by SIGPIPE (status 141), quietly.
# (Outputs longer than a pipe holds, so that the reader has gone before the end.)
err_file=$(mktemp)
for case in "dialogue" "study --vary B=1:200000:1"; do
  args=$case; [[ $case == dialogue ]] && args=
  # shellcheck disable=SC2086
  (cd "$build" && yes '' | timeout 20 ./korvane $args 2>"$err_file" | head -c 1 >/dev/null
   exit "${PIPESTATUS[1]}"); status=$?
  check "$case into a closed pipe ends by SIGPIPE" test "$status" = 141
  check "$case into a closed pipe says nothing" test ! -s "$err_file"
done
rm -f "$err_file"

# The other standard descriptors closed: a closed input has ended (a break, 130, right
# after the title), a closed standard error changes nothing.
out=$(cd "$build" && timeout 20 ./korvane <&- 2>/dev/null); status=$?
check "with standard input closed the run ends as at the end of the input" test "$status" = 130
check "after the title picture" grep -q "Press any key to begin" <<<"$out"
out=$(cd "$build" && printf '%s' "$keys" | timeout 20 ./korvane 2>&-); status=$?
check "with standard error closed the run is a normal one" test "$status" = 0
check "and shows its closing picture" grep -q "Thank you for designing with KORVANE" <<<"$out"
out=$(cd "$build" && printf '%s' "$keys" | TERM=dumb timeout 20 ./korvane); status=$?
check "TERM=dumb with the output redirected is a normal transcript" test "$status" = 0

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

# No picture anywhere: "File not found", before anything else, status 1; on standard
# error the report again with every place the picture was looked for.
bare=$(mktemp -d)
cp "$korvane" "$bare/"
out=$(cd "$bare" && printf '%s' "$keys" | ./korvane 2>"$bare/err"); status=$?
err=$(cat "$bare/err")
check "a missing title picture fails with status 1" test "$status" = 1
check "and the report is the first line" bash -c '[[ "$(head -n 2 <<<"$1")" == $'"'"'\nFile not found in module KORVANE1 at address '"'"'* ]]' _ "$out"
check "standard error names the picture and every place looked in" test "$err" = \
  "korvane: File not found in module KORVANE1 at address 0046:0001, loading the picture korvaneb.bsv: not in $bare/korvaneb.bsv, $bare/../share/korvane/korvaneb.bsv and $bare/korvaneb.bsv"

# A picture that is a FIFO (or a device) is refused at once, not waited on for ever.
for kind in fifo device; do
  rm -f "$bare/korvaneb.bsv"
  if [[ $kind == fifo ]]; then mkfifo "$bare/korvaneb.bsv"; else ln -s /dev/zero "$bare/korvaneb.bsv"; fi
  out=$(cd "$bare" && printf '%s' "$keys" | timeout 10 ./korvane 2>/dev/null); status=$?
  check "a title picture that is a $kind fails with status 1" test "$status" = 1
  check "with the access error" grep -q "^Path/File access error in module KORVANE1 at address 0046:0001" <<<"$out"
done
rm -rf "$bare"

# A failure of the model: on standard error the quantity and the figures it comes from.
err=$(cd "$build" && printf '\ng\n\n\n\n-700\n\n\n\n\n\n' | ./korvane 2>&1 >/dev/null); status=$?
check "a negative weight fails with status 1" test "$status" = 1
check "standard error says what was computed from what" test "$err" = \
  "korvane: Illegal function call in module KORVANE1 at address 0021:000F, computing the speed of minimum sink, Vmins, from W = -700, B = 41.5, E = 1.2, Vmax = 52, BHP = 1"

exit $((failures > 0))
