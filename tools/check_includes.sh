#!/usr/bin/env bash
# The layering of src/, checked on the includes themselves: a file of one folder may
# include the headers of its own folder and of the folders its arrows point to, and
# nothing by a relative path. The build already refuses headers of libraries a library
# does not link; this check also refuses the ones that a linked library passes on
# (report sees platform through console, but may not name it).
#
# Usage: tools/check_includes.sh   (from anywhere; prints each include that crosses)
set -euo pipefail
cd "$(dirname "$0")/.."

# The allowed arrows, one folder a line: the folder, then the folders it may include.
declare -A allowed=(
  [base]=""
  [platform]="base"
  [web]="platform"
  [webstudy]="study design chart base"
  [console]="platform base"
  [model]="base"
  [report]="console base"
  [driver]="report model console base"
  [chart]="base"
  [design]="model base"
  [study]="design chart model base"
  [python]="study design model base"
  [app]="driver study web console platform base"
)

status=0
while IFS= read -r file; do
  folder=${file#src/}
  folder=${folder%%/*}
  if [ -z "${allowed[$folder]+set}" ]; then
    echo "$file: the folder src/$folder has no arrows in tools/check_includes.sh"
    status=1
    continue
  fi
  while IFS=: read -r line target; do
    target_folder=${target%%/*}
    if [[ "$target" != */* || "$target" == ../* || "$target" == ./* ]]; then
      echo "$file:$line: \"$target\": include a project header by its folder, as \"$folder/...\""
      status=1
    elif [ "$target_folder" != "$folder" ] && [[ " ${allowed[$folder]} " != *" $target_folder "* ]]; then
      echo "$file:$line: \"$target\": $folder may include only ${allowed[$folder]:-its own headers}"
      status=1
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
           sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/')
done < <(find src -name '*.cpp' -o -name '*.h' | sort)

[ "$status" -eq 0 ] && echo "includes: every one follows the layering"
exit "$status"
