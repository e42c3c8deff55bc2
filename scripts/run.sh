#!/usr/bin/env bash
# Installs what is missing, builds, and starts qel Folian. Arguments are
# passed to the application (Markdown files to open).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/setup.sh"
# The program only: tests are built by test.sh, benchmarks by bench.sh.
QF_TARGET=qel-folian "$root/scripts/build.sh"

# The web engine's sandbox cannot run as root.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec "$root/build/src/qel-folian" "$@"
