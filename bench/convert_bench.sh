#!/usr/bin/env bash
# convert_bench.sh [sizes]: builds the project when needed and runs the conversion benchmark
# (default sizes 50,200,800 slides). QOV_BUILD_DIR picks the build folder (default ./build).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QOV_BUILD_DIR:-$top/build}
bash "$top/scripts/setup.sh"
bash "$top/scripts/build.sh" "$build"
exec /usr/bin/python3 "$top/bench/convert_bench.py" --build "$build" --sizes "${1:-50,200,800}"
