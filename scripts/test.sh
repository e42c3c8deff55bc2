#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every
# test headless: offscreen Qt, a private D-Bus session with an unlocked
# keyring, and a temporary home folder so no test touches the user's files.
# Extra arguments go to ctest (e.g. -L store, -R tst_store_). It builds in
# build-tests/, apart from the program run.sh builds in build/; QF_BUILD_DIR,
# QF_BUILD_TYPE and QF_COMPILER (gcc or clang) choose another build, as in
# build.sh.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/setup.sh"
export QF_BUILD_DIR="${QF_BUILD_DIR:-$root/build-tests}"
# Benchmarks are built optimised by bench.sh, not here.
"$root/scripts/build.sh" -DQF_WERROR=ON -DQF_BUILD_TESTS=ON -DQF_BUILD_BENCH=OFF

sandbox="$(mktemp -d -t qel-folian-tests.XXXXXX)"
# The temporary home holds a keyring file: it goes whatever the outcome,
# also when the run is interrupted.
trap 'rm -rf "$sandbox"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir -p "$sandbox/home" "$sandbox/config" "$sandbox/data" "$sandbox/cache" "$sandbox/runtime"
chmod 700 "$sandbox/runtime"

export HOME="$sandbox/home"
export XDG_CONFIG_HOME="$sandbox/config"
export XDG_DATA_HOME="$sandbox/data"
export XDG_CACHE_HOME="$sandbox/cache"
export XDG_RUNTIME_DIR="$sandbox/runtime"
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --no-first-run"
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

# The keyring needs a non-empty password, or its "login" collection is never
# created and every write fails.
# The arguments for ctest follow the script as its own positional
# parameters, so each reaches ctest whole (a pattern holding a space too).
# Not exec'd: this shell has to outlive the tests to remove the sandbox.
status=0
dbus-run-session -- bash -c '
  set -a
  eval "$(printf %s qel-folian-test-keyring | gnome-keyring-daemon --unlock --components=secrets)"
  set +a
  cd "$QF_BUILD_DIR"
  ctest --output-on-failure --parallel "${QF_JOBS:-$(nproc)}" "$@"
' qel-folian-tests "$@" || status=$?
exit "$status"
