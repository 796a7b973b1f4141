#!/bin/sh
# expect_failure.sh STATUS TEXT COMMAND...: COMMAND (stdin empty) ends with
# STATUS and its output holds TEXT.
status=$1 text=$2
shift 2
out=$("$@" </dev/null 2>&1)
rc=$?
printf '%s\n' "$out"
[ "$rc" -eq "$status" ] || { echo "expected status $status, got $rc"; exit 1; }
printf '%s\n' "$out" | grep -qF -- "$text" || { echo "expected the output to say: $text"; exit 1; }
