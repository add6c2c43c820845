#!/usr/bin/env bash
# The layers of the code: a library includes only from itself and the
# libraries below it, so the engine stays apart from the console (the
# symbolic results' engine too; only their dialogues use it). A folder's
# own files and the standard and system headers are always allowed.
set -u
source=$1
fail=0
# folder: the folders (below it) whose headers it may include
allowed() {
  case $1 in
    core/circuit) echo "" ;;
    core/devices) echo "core/circuit core/exact" ;;
    core/exact) echo "" ;;
    core/network) echo "core/circuit core/devices core/exact" ;;
    reactive) echo "core/circuit core/devices core/exact core/network" ;;
    symbolic) echo "core/circuit core/devices core/exact core/network" ;;
    symbolic/dialog) echo "core/circuit core/console symbolic" ;;
  esac
}
for folder in core/circuit core/devices core/exact core/network reactive symbolic symbolic/dialog; do
  below=$(allowed "$folder")
  while IFS= read -r line; do
    file=${line%%:*}
    header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${line#*:}")
    ok=0
    for f in "$folder" $below; do
      [[ $header == "$f/"* ]] && ok=1
    done
    if [ $ok -eq 0 ]; then
      echo "$file includes $header, outside the layers below $folder"
      fail=1
    fi
  # A folder listed on its own (symbolic/dialog) is not part of the one it is in.
  done < <(cd "$source" && grep -rHn '^#include "' "$folder" --include='*.h' --include='*.cpp' |
           { [ "$folder" = symbolic ] && grep -v '^symbolic/dialog/' || cat; } | sed -E 's/:[0-9]+:/:/')
done
exit $fail
