#!/usr/bin/env bash
# The whole program built with the portable extended type gives the native build's
# bytes: for random designs over wide ranges (realistic ones, zeros, negatives, tiny
# and absurd values), the dialogue's transcript from piped keys (the report, the sink
# and climb table, a failure report) and `design --table --format json`, with their
# exit statuses, must be the same.
# Usage: portable_differential_test.sh <native build dir> <portable build dir> [count] [seed]
# Exits 77 (skipped) when the portable build has no program: `make portable` makes it.
set -u
native=$1
portable=$2
count=${3:-2000}
seed=${4:-19}
if [[ ! -x $portable/korvane || ! -f $portable/korvaneb.bsv ]]; then
  echo "skipped: no portable program in $portable (make portable builds it)"
  exit 77
fi

names=(Vs1 CLmax CLmaxf W Wu B E Vmax BHP Dp RPM ALT)
# One design a line: the kind (g or p), then the twelve figures. Most are a default
# moved within a decade either way; some are zero (the dialogue keeps the default),
# negative, far out (1E-13 to 1E13) or absurd (1E-30 to 1E30).
designs() {
  awk -v n="$count" -v seed="$seed" 'BEGIN {
    srand(seed);
    split("40 1.4 1.9 700 190 41.5 1.2 52 33 30 5000 1000", d, " ");
    for (i = 0; i < n; i++) {
      line = (rand() < 0.5) ? "g" : "p";
      for (k = 1; k <= 12; k++) {
        r = rand();
        if (r < 0.04) v = 0;
        else if (r < 0.10) v = -d[k] * 10 ^ (rand() * 4 - 2);
        else if (r < 0.16) v = 10 ^ (rand() * 26 - 13);
        else if (r < 0.20) v = 10 ^ (rand() * 60 - 30);
        else v = d[k] * 10 ^ (rand() * 2 - 1);
        line = line sprintf(" %.7g", v);
      }
      print line;
    }
  }'
}

# The keys of one pass: a key for the title picture, the kind, the figures a kind is asked for, the table, no more.
keys_of() {
  local kind=$1; shift
  local -a v=("$@")
  printf '\n%s\n' "$kind"  # a key for the title picture first
  local k
  for k in 0 1 2 3 4 5 6 7; do printf '%s\n' "${v[$k]}"; done
  if [[ $kind == p ]]; then printf '%s\n%s\n%s\n' "${v[8]}" "${v[9]}" "${v[10]}"; fi
  printf '%s\ny\nn\n' "${v[11]}"
}

run_dialogue() {  # run_dialogue <build dir> <keys>
  (cd "$1" && printf '%s' "$2" | timeout 20 ./korvane 2>&1; echo "status $?")
}

run_design() {  # run_design <build dir> <kind> <figures...>
  local build=$1 kind=$2; shift 2
  local -a sets=()
  local k
  for k in "${!names[@]}"; do
    # The dialogue keeps the default for a zero; the command takes what it is given.
    sets+=(--set "${names[$k]}=$(printf '%s' "${@:$((k + 1)):1}")")
  done
  local which=glider
  [[ $kind == p ]] && which=powered
  timeout 20 "$build/korvane" design --kind "$which" "${sets[@]}" --table --format json 2>&1
  echo "status $?"
}

failures=0
checked=0
while read -r kind rest; do
  # shellcheck disable=SC2206
  figures=($rest)
  keys=$(keys_of "$kind" "${figures[@]}")
  if [[ "$(run_dialogue "$native" "$keys")" != "$(run_dialogue "$portable" "$keys")" ]]; then
    failures=$((failures + 1))
    echo "FAILED: the dialogue differs for $kind ${figures[*]}"
  fi
  if [[ "$(run_design "$native" "$kind" "${figures[@]}")" != "$(run_design "$portable" "$kind" "${figures[@]}")" ]]; then
    failures=$((failures + 1))
    echo "FAILED: design --table --format json differs for $kind ${figures[*]}"
  fi
  checked=$((checked + 1))
done < <(designs)
echo "$checked designs, $failures differences"
[[ $failures == 0 && $checked == "$count" ]]
