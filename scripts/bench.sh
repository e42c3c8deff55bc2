#!/usr/bin/env bash
# Builds the benchmarks optimised (in build-bench/) and runs every one,
# printing their figures. Not part of the test command. Extra arguments go
# to each benchmark program (e.g. --benchmark_filter=Search).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/setup.sh"
QF_BUILD_DIR="$root/build-bench" QF_BUILD_TYPE=Release \
  "$root/scripts/build.sh" -DQF_BUILD_TESTS=OFF -DQF_BUILD_BENCH=ON

export QT_QPA_PLATFORM=offscreen
# The web engine's sandbox cannot run as root (the PDF benchmark starts it).
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
status=0
for bench in "$root"/build-bench/bench/bench_*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench" "$@" || status=1
done
exit $status
