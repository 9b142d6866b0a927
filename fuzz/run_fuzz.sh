#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build folder for a bounded time, several at once,
# each starting from its committed seeds in fuzz/corpus/<name>/. New inputs go to
# <build>/fuzz-corpus/<name>/, crashes to <build>/fuzz-crashes/. Fails when any target
# finds a crash, a leak or a time-out.
#
# Usage: fuzz/run_fuzz.sh BUILD_DIR [SECONDS_PER_TARGET] [TARGET...]
set -uo pipefail

build=${1:?usage: fuzz/run_fuzz.sh BUILD_DIR [SECONDS] [TARGET...]}
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : 1 ))
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$build" && pwd)

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(sed 's/^fuzz_//; /^$/d' "$build/fuzz_targets.txt")
fi

# The longest input worth trying: a line for entry conversion, a field and a pattern
# for formatting, a whole dialogue for the scripted run, and for the study commands a
# design file up to the size they read (1 MiB, after the set-up byte).
max_len() {
  case $1 in
    number_input) echo 300 ;;
    number_format) echo 80 ;;
    study) echo $((1024 * 1024 + 1)) ;;
    *) echo 8192 ;;
  esac
}

mkdir -p "$build/fuzz-crashes" "$build/fuzz-logs"
# A target's dictionary, fuzz/<name>.dict, when it has one.
dict_option() {
  if [ -f "$here/$1.dict" ]; then echo "-dict=$here/$1.dict"; fi
}

run_one() {
  local name=$1 corpus="$build/fuzz-corpus/$1"
  mkdir -p "$corpus" "$here/corpus/$name"
  # shellcheck disable=SC2046
  "$build/fuzz/fuzz_$name" "$corpus" "$here/corpus/$name" $(dict_option "$name") \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len "$name")" \
    -artifact_prefix="$build/fuzz-crashes/$name-" -print_final_stats=1 \
    >"$build/fuzz-logs/$name.log" 2>&1
}

jobs=$(nproc)
passed=0 failed=0
pids=() names=()
for name in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/fuzz_$name" ]; then
    echo "fuzz_$name: not built" >&2
    failed=$((failed + 1))
    continue
  fi
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  run_one "$name" &
  pids+=($!) names+=("$name")
done

for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-logs/$name.log" | grep -o '[0-9]*$')
    echo "fuzz_$name: passed, ${runs:-?} inputs in ${seconds}s"
    passed=$((passed + 1))
  else
    echo "fuzz_$name: FAILED (log: $build/fuzz-logs/$name.log)"
    grep -E 'rule broken|ERROR: |SUMMARY: |Test unit written' "$build/fuzz-logs/$name.log" | head -20
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
