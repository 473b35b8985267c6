#!/usr/bin/env bash
# build.sh [build-dir] [cmake args...] [--progress] [--target T...]: configures and builds the
# project, or only the targets given after --target (with what they need). --progress shows how
# far the build is instead of the compiler's lines (all of them are shown when the build fails).
# CMAKE_BUILD_PARALLEL_LEVEL=N runs N jobs (default: one per core).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$top/build}; shift || true
args=()
targets=()
progress=0
while [ $# -gt 0 ]; do
  case $1 in
    --progress) progress=1 ;;
    --target) shift; targets=("$@"); break ;;
    *) args+=("$1") ;;
  esac
  shift
done
# ccache (when installed) keeps compiled objects between builds and build folders.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# A new tree is made for Ninja, which keeps every core busy across the targets' boundaries; a tree
# made before keeps its generator.
generator=()
if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
cmake -S "$top" -B "$dir" "${generator[@]}" -DQOV_WERROR=ON "${launcher[@]}" "${args[@]}" >/dev/null
# Jobs: CMAKE_BUILD_PARALLEL_LEVEL when set (CMake's own setting), else one per core.
build=(cmake --build "$dir")
[ -z "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] && build+=(-j"$(nproc)")
[ ${#targets[@]} -gt 0 ] && build+=(--target "${targets[@]}")
if [ $progress = 0 ]; then
  "${build[@]}"
  exit 0
fi

# Each build prints its share done ("[ 28%]" from Make, "[12/468]" from Ninja) of its steps.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
shown=-1
while IFS= read -r line; do
  printf '%s\n' "$line" >>"$log"
  if [[ $line =~ ^\[\ *([0-9]+)%\]\ (Building|Linking) ]]; then
    percent=${BASH_REMATCH[1]}
  elif [[ $line =~ ^\[([0-9]+)/([0-9]+)\]\  ]]; then
    percent=$((BASH_REMATCH[1] * 100 / BASH_REMATCH[2]))
  else
    continue
  fi
  # On a terminal one line counts up; in a log a line per tenth of the build.
  if [ -t 1 ]; then
    printf '\rbuilding: %3d%%' "$percent"
  elif [ $((percent / 10)) -gt "$shown" ]; then
    shown=$((percent / 10))
    echo "building: $percent%"
  fi
done < <("${build[@]}" 2>&1 || echo "build-failed $?")
[ -t 1 ] && echo
if grep -q '^build-failed ' "$log"; then
  cat "$log" >&2
  echo "The build failed." >&2
  exit 1
fi
echo "built"
