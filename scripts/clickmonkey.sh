#!/usr/bin/env bash
# clickmonkey.sh N [first-seed [sequences]]: plays the click monkey (tests/liveplayer, the test
# ClickMonkeyLive) on N decks made for clicks (seeds first-seed .. first-seed + N - 1; by default a
# first seed taken from the clock, printed), `sequences` seeded sequences per deck (default 4), each
# in the four forms (one movie and divided, ActionScript 1 and 3) through stagebuild in the real
# player with the held clock. Prints each failing sequence as a line to replay it, and the figures.
# clickmonkey.sh --replay "<deck seed>: <actions>": plays that one sequence again.
# QOV_MONKEY_KEEP=<dir> keeps each form's movies and log below <dir>/<deck seed>-<form>/.
# Builds the test program into QOV_BUILD_DIR (default ./build of the repository) unless
# QOV_NO_BUILD=1. QOV_MONKEY_JOBS processes run side by side (default half the cores), each with a
# browser of its own. Exit code 0 when every sequence passes, 1 when one fails, 2 on a wrong
# command line.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
usage() {
  echo "usage: clickmonkey.sh N [first-seed [sequences]] | clickmonkey.sh --replay \"<seed>: <actions>\"" >&2
  exit 2
}
build=${QOV_BUILD_DIR:-$top/build}
replay=""
if [ "${1:-}" = --replay ]; then
  [ $# -eq 2 ] || usage
  replay=$2
else
  if [ $# -lt 1 ] || [ $# -gt 3 ] || ! [[ $1 =~ ^[1-9][0-9]*$ ]] || ! [[ ${2:-1} =~ ^[0-9]+$ ]] ||
    ! [[ ${3:-4} =~ ^[1-9][0-9]*$ ]]; then
    usage
  fi
  count=$1
  first=${2:-$(($(date +%s) % 1000000 + 1000))}
  sequences=${3:-4}
fi
if [ "${QOV_NO_BUILD:-0}" != 1 ]; then
  bash "$top/scripts/build.sh" "$build" --target test_liveplayer >/dev/null
fi
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
run() {
  QOV_REQUIRE_AS3=1 QOV_TEST=1 "$build/test_liveplayer" --gtest_filter='ClickMonkeyLive.*' "$@"
}
if [ -n "$replay" ]; then
  QOV_MONKEY_REPLAY="$replay" run >"$logs/0.log" 2>&1 || true
else
  jobs=${QOV_MONKEY_JOBS:-$((($(nproc) + 1) / 2))}
  [ "$jobs" -gt "$count" ] && jobs=$count
  echo "decks $first .. $((first + count - 1)), $sequences sequences each, in $jobs processes"
  pids=()
  for ((j = 0; j < jobs; j++)); do
    # Contiguous shares of the seeds.
    from=$((first + count * j / jobs))
    to=$((first + count * (j + 1) / jobs))
    QOV_GENDECK_SEEDS="$from:$((to - from))" QOV_MONKEY_SEQUENCES=$sequences run >"$logs/$j.log" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || true; done
fi
# Each failure: what failed, the line that replays its sequence, the script errors.
grep -hE -A3 '; replay: ' "$logs"/*.log |
  grep -vE '^(--|Google Test trace:|Failed|.*: deck [0-9]+: |.*: Failure|\[)' || true
echo "sequences to replay (clickmonkey.sh --replay \"...\"):"
grep -h '; replay: ' "$logs"/*.log | sed 's/.*; replay: //' | sort -u || true
# The figures summed over the processes; a process that ended before its figures fails.
awk '/^click monkey: /{decks+=$3; seqs+=$5} END {printf "%d decks, %d sequences, 4 forms\n", decks, seqs}' \
  "$logs"/*.log
grep -h '^  AS[13]' "$logs"/*.log |
  awk '{form=$0; sub(/  +stalls.*/, "", form); sub(/^ +/, "", form)
        split($0, p, /stalls |, script errors |, divergences |, lost sounds |, clicks dropped on an empty movie area |, differences of a show behind one movie /)
        s[form]+=p[2]; e[form]+=p[3]; d[form]+=p[4]; l[form]+=p[5]; m[form]+=p[6]; h[form]+=p[7]; if (!(form in seen)) {seen[form]=1; order[++n]=form}}
        END {for (i=1;i<=n;i++) {f=order[i]; printf "  %-14s stalls %d, script errors %d, divergences %d, lost sounds %d, clicks dropped on an empty movie area %d, differences of a show behind one movie %d\n", f, s[f], e[f], d[f], l[f], m[f], h[f]}}'
cat "$logs"/*.log >"${QOV_MONKEY_LOG:-$PWD/clickmonkey.log}"
echo "full output: ${QOV_MONKEY_LOG:-$PWD/clickmonkey.log}"
if grep -q '^\[  PASSED  \] 1 test' "$logs"/*.log && ! grep -q '^\[  FAILED  \]' "$logs"/*.log; then
  exit 0
fi
exit 1
