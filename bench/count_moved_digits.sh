#!/usr/bin/env bash
# How many random designs the model's own log2 and 2^x - 1 move against glibc's
# (bench/moved_digits built on both): designs with any stored value changed (so a
# changed digit in `design --format json`), and with a changed printed table row,
# FP or WV2 of the dialogue.
# Usage: count_moved_digits.sh <build-bench dir> [count] [seed]
set -eu
bench=$1/bench
count=${2:-1000000}
seed=${3:-16}
for kind in realistic wide; do
  "$bench/moved_digits" "$count" "$seed" "$kind" >"$1/moved_new.txt"
  "$bench/moved_digits_glibc" "$count" "$seed" "$kind" >"$1/moved_glibc.txt"
  paste -d '\n' "$1/moved_new.txt" "$1/moved_glibc.txt" | awk -v kind="$kind" -v n="$count" '
    NR % 2 == 1 { line = $0; next }
    $0 != line { if (substr($0, 1, 1) == "F") values++; else printed++ }
    END { printf "%s designs: %d, stored values moved in %d, printed table moved in %d\n", kind, n, values, printed }'
done
rm -f "$1/moved_new.txt" "$1/moved_glibc.txt"
