#!/usr/bin/env bash
# Configures (once) and builds the project in build/. Extra arguments are
# passed to CMake's configure step, e.g. -DQF_WERROR=ON. With QF_TARGET set,
# only that target is built (what else is configured stays as it was).
# QF_BUILD_DIR and QF_BUILD_TYPE choose the folder and configuration;
# QF_COMPILER=clang builds with clang (when a folder is first configured).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${QF_BUILD_DIR:-$root/build}"
build_type="${QF_BUILD_TYPE:-Debug}"
compiler=()
if [ "${QF_COMPILER:-gcc}" = clang ]; then
  compiler=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
fi

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" ${compiler[@]+"${compiler[@]}"} "$@" >/dev/null
cmake --build "$build_dir" --parallel "${QF_JOBS:-$(nproc)}" ${QF_TARGET:+--target "$QF_TARGET"}
