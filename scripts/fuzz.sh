#!/usr/bin/env bash
# fuzz.sh [--build-only | --run-only] [seconds]: builds the clang fuzz configuration (the fuzz
# targets and what they link) into build-fuzz/ and runs each fuzz target (fuzz/fuzz_<name>.cpp)
# over its seeds in fuzz/corpus/<name>/ for a few seconds (5 unless given). Fails when the build
# fails or a target finds a crash. --build-only stops after the build; --run-only runs targets
# built before.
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
  CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -DQOV_FUZZ=ON -DQOV_WERROR=ON \
    -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}" >/dev/null
  cmake --build "$dir" -j"$(nproc)" --target fuzzers
fi
[ $phase = build ] && exit 0

status=0
for src in "$top"/fuzz/fuzz_*.cpp; do
  name=$(basename "$src" .cpp)
  name=${name#fuzz_}
  seeds=$top/fuzz/corpus/$name
  if [ ! -d "$seeds" ]; then
    echo "fuzz.sh: fuzz_$name has no seeds in $seeds" >&2
    status=1
    continue
  fi
  # New inputs go to a scratch folder, so the committed seeds stay as they are.
  found=$dir/corpus/$name
  crashes=$dir/crashes/$name
  log=$dir/fuzz_$name.log
  # A mutated description can name a relative work folder: keep its files out of the tree.
  scratch=$dir/run/$name
  rm -rf "$found" "$crashes" "$scratch"
  mkdir -p "$found" "$crashes" "$scratch"
  if (cd "$scratch" && "$dir/fuzz_$name" -max_total_time="$seconds" -timeout=60 \
    -artifact_prefix="$crashes/" "$found" "$seeds") >"$log" 2>&1; then
    echo "fuzz_$name: $(grep -E '^Done' "$log" | tail -n 1)"
  else
    tail -n 60 "$log" >&2
    echo "fuzz_$name: FAILED (log $log, input in $crashes/)" >&2
    status=1
  fi
done
exit $status
