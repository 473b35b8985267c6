#!/usr/bin/env bash
# gendecks.sh N [first-seed]: converts N generated decks (seeds first-seed .. first-seed + N - 1;
# by default a first seed taken from the clock, printed) through stagebuild in ActionScript 1 and 3,
# as one movie and divided, checks every movie (the movie check, and scripts/check_movie.py for
# each single movie) and prints each failing seed and form with what failed and the folder that
# keeps its work folder, log and movies (below QOV_GENDECK_KEEP, default ./gendecks-failed).
# Builds the test program and what it runs into QOV_BUILD_DIR (default ./build of the repository)
# unless QOV_NO_BUILD=1. QOV_GENDECK_JOBS processes run side by side (default half the cores).
# Exit code 0 when every seed passes, 1 when one fails, 2 on a wrong command line.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ] || [ $# -gt 2 ] || ! [[ $1 =~ ^[1-9][0-9]*$ ]] || ! [[ ${2:-1} =~ ^[0-9]+$ ]]; then
  echo "usage: gendecks.sh N [first-seed]" >&2
  exit 2
fi
count=$1
first=${2:-$(($(date +%s) % 1000000 + 1000))}
build=${QOV_BUILD_DIR:-$top/build}
jobs=${QOV_GENDECK_JOBS:-$((($(nproc) + 1) / 2))}
[ "$jobs" -gt "$count" ] && jobs=$count
keep=${QOV_GENDECK_KEEP:-$PWD/gendecks-failed}
mkdir -p "$keep"
keep=$(cd "$keep" && pwd)

if [ "${QOV_NO_BUILD:-0}" != 1 ]; then
  bash "$top/scripts/build.sh" "$build" --target test_gendecks moviecheck as3install >/dev/null
fi
echo "seeds $first .. $((first + count - 1)) in $jobs processes; failing forms kept in $keep"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
pids=()
for ((j = 0; j < jobs; j++)); do
  QOV_GENDECK_SEEDS="$first:$count" QOV_GENDECK_KEEP="$keep" QOV_REQUIRE_AS3=1 \
    GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$j \
    "$build/test_gendecks" >"$logs/$j.log" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done
cat "$logs"/*.log >"$keep/run-$first.log"
grep -E '^(FAILED seed|    )' "$keep/run-$first.log" || true
# A seed whose test ended before its summary line (a crash) counts as failing.
awk -v count="$count" '/^seed [0-9]+: /{seeds++; movies+=$3; if ($6 > 0) failing++}
     END {printf "%d seeds, %d movies checked, %d seeds failing", seeds, movies, failing;
          if (seeds < count) printf ", %d seeds did not finish", count - seeds;
          printf "\n"; exit (seeds < count || failing > 0)}' "$keep/run-$first.log" && status=0 ||
  status=1
echo "full output: $keep/run-$first.log"
exit $status
