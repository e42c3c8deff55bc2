#!/usr/bin/env bash
# Measures how long common acts hold the program's window thread, on a real X
# display (Xvfb 1600x1000 with openbox), driven the way a user drives it
# (xdotool keys and clicks). The program is built optimised in build-bench/
# and started with a small preloaded library (bench/WindowGapProbe.cpp) that
# notes every gap between two turns of its event loop together with the
# window thread's own CPU time inside it. For each act the longest gap is
# printed: its wall time and the thread's CPU time in it. Wall time on a busy
# machine also counts waiting for a core, so the machine's load is printed
# with every run.
#
#   scripts/probe-window.sh <store.sqlite> [runs]        (default runs: 3)
#
# The store is copied into a temporary home, so the given file is never
# written; a 50,000-note store is made by bench_notelist with
# QF_NOTELIST_STORE=<file> (this script makes it there when the file is
# missing). QF_PROBE_DISPLAY picks the display (default :97); QF_PROBE_SHOTS
# names a folder for a screenshot after each act; QF_PROBE_QUERY is the
# search typed (default "kawa"); QF_PROBE_PROGRAM runs another build of the
# program (e.g. a kept copy of an earlier one, to compare both in one
# session under the same load).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
store="${1:?usage: probe-window.sh <store.sqlite> [runs]}"
runs="${2:-3}"
display="${QF_PROBE_DISPLAY:-:97}"
query="${QF_PROBE_QUERY:-kawa}"
bench_dir="$root/build-bench"
program="${QF_PROBE_PROGRAM:-$bench_dir/src/qel-folian}"

for target in qel-folian qf_window_gap_probe bench_notelist; do
  QF_BUILD_DIR="$bench_dir" QF_BUILD_TYPE=Release QF_TARGET="$target" \
    "$root/scripts/build.sh" -DQF_BUILD_TESTS=OFF -DQF_BUILD_BENCH=ON >/dev/null
done
probe_lib="$(find "$bench_dir/bench" -name 'libqf_window_gap_probe.so' | head -n1)"
if [ ! -f "$store" ]; then
  echo "making a 50,000-note store in $store"
  QT_QPA_PLATFORM=offscreen QF_NOTELIST_STORE="$store" \
    "$bench_dir/bench/bench_notelist" --benchmark_filter=NONE >/dev/null
fi

work="$(mktemp -d -t qel-folian-probe.XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
DISPLAY="$display" openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
export DISPLAY="$display"
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi

now_ms() { date +%s%3N; }

# The longest gap logged between two moments: "wall cpu" in ms.
longest_gap() {
  awk -v from="$2" -v to="$3" \
    '$1 >= from && $1 <= to && $2 > wall { wall = $2; cpu = $3 }
     END { printf "%7.1f %7.1f", wall + 0, cpu + 0 }' "$1"
}

# A window by its whole title, once it has stayed up for a moment (the first
# window found at start-up can be a passing one).
window_of() {
  xdotool search --sync --onlyvisible --name "^$1\$" >/dev/null
  sleep 2
  xdotool search --onlyvisible --name "^$1\$" | tail -n1
}

# The act's name, then the command that performs it; the program is given
# `settle` seconds to finish what the act started.
act() {
  local name="$1" settle="$2"
  shift 2
  local from to
  from="$(now_ms)"
  "$@"
  sleep "$settle"
  to="$(now_ms)"
  printf '  %-40s %s\n' "$name" "$(longest_gap "$log" "$from" "$to")"
  if [ -n "${QF_PROBE_SHOTS:-}" ]; then
    mkdir -p "$QF_PROBE_SHOTS"
    import -window root "$QF_PROBE_SHOTS/run$run-${name// /_}.png"
  fi
}

# Where a row or a sidebar item stands, in the main window at 1600x1000
# with the default interface size (x y).
first_row=(380 130)
folder_item=(70 107)

click_at() {
  xdotool mousemove --window "$main" "$1" "$2" click 1
}
open_first_row() { click_at "${first_row[@]}"; }
open_reader() { xdotool key --window "$main" ctrl+shift+r; }
open_guide() { xdotool key --window "$main" ctrl+slash; }
close_front() { xdotool key alt+F4; }
search_and_open() {
  xdotool key --window "$main" ctrl+shift+f
  sleep 0.3
  xdotool type --delay 150 "$query"
  sleep 1.5
  open_first_row
}
clear_search() { xdotool key --window "$main" ctrl+a BackSpace; }
folder_filter() { click_at "${folder_item[@]}"; }

echo "act (longest gap)                            wall ms  cpu ms"
for run in $(seq 1 "$runs"); do
  home="$work/run$run"
  mkdir -p "$home/home" "$home/config" "$home/data/qel Folian" "$home/cache" "$home/runtime"
  chmod 700 "$home/runtime"
  cp "$store" "$home/data/qel Folian/qelFolian.sqlite"
  if [ -f "$store-wal" ]; then
    cp "$store-wal" "$home/data/qel Folian/qelFolian.sqlite-wal"
  fi
  log="$home/gaps.log"
  : >"$log"
  HOME="$home/home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" \
    QF_GAP_PROBE_LOG="$log" LD_PRELOAD="$probe_lib" \
    "$program" >"$home/out.log" 2>&1 &
  app=$!
  pids+=("$app")
  main="$(window_of 'qel Folian')"
  xdotool windowactivate --sync "$main"
  xdotool windowmove "$main" 0 0 windowsize --sync "$main" 1600 1000
  # Start-up, the web engine's start included, is not measured.
  sleep 4
  echo "run $run (load $(cut -d' ' -f1-3 /proc/loadavg))"
  act "First note opened after start" 2 open_first_row
  act "Opening the reader" 3 open_reader
  close_front
  sleep 1
  xdotool windowactivate --sync "$main"
  act "Opening the Markdown guide" 3 open_guide
  close_front
  sleep 1
  xdotool windowactivate --sync "$main"
  act "Opening the first row after a search" 2 search_and_open
  # The reader once more, now for that other note.
  act "Opening the reader again" 3 open_reader
  close_front
  sleep 1
  xdotool windowactivate --sync "$main"
  clear_search
  sleep 1
  act "Folder filter" 2 folder_filter
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
done
