#!/usr/bin/env bash
# test.sh [--sanitize] [--build-only | --test-only]: installs what is missing, builds and runs
# every test (in build/, or with --sanitize under AddressSanitizer and UBSan in build-asan/).
# --build-only stops after the build; --test-only runs the tests of a tree built before.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
sanitize=0
phase=all
for arg in "$@"; do
  case $arg in
    --sanitize) sanitize=1 ;;
    --build-only) phase=build ;;
    --test-only) phase=test ;;
    *) echo "usage: test.sh [--sanitize] [--build-only | --test-only]" >&2; exit 2 ;;
  esac
done
if [ $sanitize = 1 ]; then
  dir=$top/build-asan
  args=(-DQOV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # The heavy parametric sweeps run every 8th case here; the plain run covers every case.
  export QOV_SWEEP_STRIDE=8
else
  dir=$top/build
  args=()
fi
if [ $phase != test ]; then
  bash "$top/scripts/setup.sh"
  bash "$top/scripts/build.sh" "$dir" "${args[@]}"
fi
[ $phase = build ] && exit 0
cd "$dir"
# Two more tests at a time than cores: the player checks' two processes (liveplayer.forms and .rest)
# take a core between them for the browser and wait for movies playing in real time; the other
# tests fill the cores meanwhile at a lower priority. Each test program runs in a few shards
# (<program>.shard<N>); a failing shard shows its program's output.
ctest --output-on-failure -j"$(($(nproc) + 2))"
