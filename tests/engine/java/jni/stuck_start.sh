#!/bin/sh
# stuck_start.sh LIECHAT TESTHOST_JAR DIR: a run whose host never answers a
# call of the game's start-up (the JVM host's "blocks") still ends on SIGTERM,
# by that signal, once the call is under way.
game=$1 jar=$2 dir=$3
rm -rf "$dir" && mkdir -p "$dir/data" || exit 1
printf 'wait 100\n' >"$dir/run.scn"
"$game" --host jni --jvm-classpath "$jar" --jvm-activity liechat.testhost.TestActivity.activity \
  "--jvm-option=-Dliechat.testhost.record=$dir/calls" \
  "--jvm-option=-Dliechat.testhost.hostcfg=com.ad.AdEvent.setAdInterface blocks" \
  --script "$dir/run.scn" --data-dir "$dir/data" \
  --transcript "$dir/transcript" </dev/null &
pid=$!
# A guard against a run that never gets there, not a timing check.
n=0
until grep -q 'com.ad.AdEvent#setAdInterface' "$dir/calls" 2>/dev/null; do
  n=$((n + 1))
  [ $n -lt 1200 ] || { echo "the run never made the call"; kill -9 $pid; exit 1; }
  sleep 0.1
done
kill -TERM $pid
wait $pid
rc=$?
[ $rc -eq 143 ] || { echo "expected the end by SIGTERM (143), got $rc"; exit 1; }
echo "ended by SIGTERM while the host held the call"
