#!/usr/bin/env bash
# fuzz.sh [--build-only | --run-only] [seconds]: builds the clang fuzz configuration (the fuzz
# targets and what they link) into build-fuzz/ and runs each fuzz target (fuzz/fuzz_<name>.cpp)
# over its seeds in fuzz/corpus/<name>/ for a few seconds (5 unless given), as many targets at a
# time as there are cores. Fails when the build fails or a target finds a crash. --build-only
# stops after the build; --run-only runs targets built before.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
phase=all
case ${1:-} in
  --build-only) phase=build; shift ;;
  --run-only) phase=run; shift ;;
esac
seconds=${1:-5}
dir=$top/build-fuzz
if [ $phase != run ]; then
  bash "$top/scripts/setup.sh"
  # Unoptimised: the clang build stays short, and a few seconds of fuzzing need no speed. Asserts
  # stay on. Only the fuzz targets and what they link are built (the tests run elsewhere).
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  generator=()
  if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
  CC=clang CXX=clang++ cmake -S "$top" -B "$dir" "${generator[@]}" -DQOV_FUZZ=ON -DQOV_WERROR=ON \
    -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}" >/dev/null
  cmake --build "$dir" -j"$(nproc)" --target fuzzers
fi
[ $phase = build ] && exit 0

# Runs one target over its seeds; new inputs go to a scratch folder, so the committed seeds stay
# as they are. Its report lines go to $dir/fuzz_<name>.report, printed in order below.
run_target() {
  local name=$1 seeds=$top/fuzz/corpus/$1
  local found=$dir/corpus/$name crashes=$dir/crashes/$name log=$dir/fuzz_$name.log
  local report=$dir/fuzz_$name.report
  # A mutated description can name a relative work folder: keep its files out of the tree.
  local scratch=$dir/run/$name
  if [ ! -d "$seeds" ]; then
    echo "fuzz.sh: fuzz_$name has no seeds in $seeds" >"$report"
    return 1
  fi
  rm -rf "$found" "$crashes" "$scratch"
  mkdir -p "$found" "$crashes" "$scratch"
  if (cd "$scratch" && "$dir/fuzz_$name" -max_total_time="$seconds" -timeout=60 \
    -artifact_prefix="$crashes/" "$found" "$seeds") >"$log" 2>&1; then
    echo "fuzz_$name: $(grep -E '^Done' "$log" | tail -n 1)" >"$report"
  else
    { tail -n 60 "$log"; echo "fuzz_$name: FAILED (log $log, input in $crashes/)"; } >"$report"
    return 1
  fi
}

# The targets run side by side, as many at a time as there are cores.
names=()
for src in "$top"/fuzz/fuzz_*.cpp; do
  name=$(basename "$src" .cpp)
  names+=("${name#fuzz_}")
done
jobs_max=$(nproc)
running=0
for name in "${names[@]}"; do
  rm -f "$dir/fuzz_$name.report"
  if [ "$running" -ge "$jobs_max" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$name" &
  running=$((running + 1))
done
wait || true
# A target that left no report or one that says it failed fails the run.
status=0
for name in "${names[@]}"; do
  report=$dir/fuzz_$name.report
  if [ -f "$report" ] && grep -q "^fuzz_$name: Done" "$report"; then
    cat "$report"
  else
    cat "$report" >&2 2>/dev/null || echo "fuzz_$name: no report" >&2
    status=1
  fi
done
exit $status
