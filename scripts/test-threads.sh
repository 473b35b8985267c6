#!/usr/bin/env bash
# test-threads.sh [build-dir]: the picture workers' tests under ThreadSanitizer, in a build folder
# of their own (default ./build-tsan); only the test program that holds them is built.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$top/build-tsan}
bash "$top/scripts/setup.sh"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$top" -B "$dir" -DQOV_WERROR=ON -DQOV_THREAD_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
  "${launcher[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)" --target test_conversion
cd "$dir" && QOV_TEST=1 ./test_conversion --gtest_filter='*Workers*:*Ahead*:*WorkFolder*'
