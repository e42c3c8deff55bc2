#!/usr/bin/env bash
# Installs what is missing, builds, and starts qel Folian. Arguments are
# passed to the application (Markdown files to open).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/setup.sh"
# The program only, in a folder of its own (build/ unless QF_BUILD_DIR names
# another): tests are built by test.sh, with warnings as errors, in
# build-tests/, and benchmarks by bench.sh in build-bench/.
build_dir="${QF_BUILD_DIR:-$root/build}"
QF_BUILD_DIR="$build_dir" QF_TARGET=qel-folian "$root/scripts/build.sh" -DQF_WERROR=OFF

# The web engine's sandbox cannot run as root.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec "$build_dir/src/qel-folian" "$@"
