#!/bin/sh
# scenario_check --same-as holds a second game's transcript against the
# first's: the same game twice passes, and one whose transcript lacks a line
# fails, naming the first line that differs.
#   same_as.sh SCENARIO_CHECK LIECHAT SCENARIO.scn CONTENT_DIR WORK_DIR
set -eu
check=$1 liechat=$2 scn=$3 content=$4 work=$5
rm -rf "$work"
mkdir -p "$work"
"$check" "$liechat" "$scn" --same-as "$liechat" --content "$content"

# The game, with the third line of its transcript left out.
cat >"$work/drops-line-3" <<EOS
#!/bin/sh
status=0
"$liechat" "\$@" || status=\$?
prev=
for a in "\$@"; do [ "\$prev" = --transcript ] && transcript=\$a; prev=\$a; done
sed -i 3d "\$transcript"
exit \$status
EOS
chmod +x "$work/drops-line-3"
status=0
"$check" "$liechat" "$scn" --same-as "$work/drops-line-3" --content "$content" 2>"$work/out.txt" || status=$?
cat "$work/out.txt"
[ "$status" -eq 1 ] || { echo "a different transcript passed (status $status)" >&2; exit 1; }
grep -q "drops-line-3 wrote another transcript; from line 3 it has" "$work/out.txt"
