#!/bin/sh
# The shipped content read from one zip archive, as it ships inside an app
# package, gives the very transcript and picture that the folder gives; a
# damaged archive stops the game with one line naming it.
#   same_from_zip.sh LIECHAT SCENARIO.scn CONTENT.zip WORK_DIR [--no-picture]
# --no-picture: the transcript alone, for a build without a renderer.
set -eu
liechat=$1 scn=$2 zip=$3 work=$4 picture=${5:-}
rm -rf "$work"
mkdir -p "$work/folder" "$work/zip"
shot() { [ "$picture" = --no-picture ] || echo "--screenshot $work/$1.png"; }
# shellcheck disable=SC2046  # shot's words are meant to split
"$liechat" --script "$scn" --seed 7 --data-dir "$work/folder" $(shot folder) >"$work/folder.txt"
# shellcheck disable=SC2046
"$liechat" --script "$scn" --seed 7 --data-dir "$work/zip" --content "$zip" $(shot zip) >"$work/zip.txt"
cmp "$work/folder.txt" "$work/zip.txt"
[ "$picture" = --no-picture ] || cmp "$work/folder.png" "$work/zip.png"
lines=$(wc -l <"$work/zip.txt")
[ "$lines" -gt 100 ] || { echo "only $lines transcript lines" >&2; exit 1; }
echo "same transcript ($lines lines) and picture from $zip"

size=$(wc -c <"$zip")
head -c $((size / 2)) "$zip" >"$work/damaged.zip"
status=0
printf 'wait 1\n' | "$liechat" --script - --data-dir "$work/zip" --content "$work/damaged.zip" >"$work/damaged.txt" 2>&1 ||
  status=$?
cat "$work/damaged.txt"
[ "$status" -ne 0 ] || { echo "a damaged archive did not stop the game" >&2; exit 1; }
grep -q "damaged.zip: not a readable zip archive" "$work/damaged.txt"
