#!/usr/bin/env bash
# Measures how long common acts hold the program's window thread, on a real X
# display (Xvfb 1600x1000 with openbox), driven the way a user drives it
# (xdotool keys and clicks). The program is built optimised in build-bench/
# and started with a small preloaded library (bench/WindowGapProbe.cpp) that
# notes every gap between two turns of its event loop together with the
# window thread's own CPU time inside it. For each act the longest gap is
# printed: its wall time and the thread's CPU time in it, and beside them the
# thread's whole CPU time over the act (from the kernel's count of the time
# it ran, /proc/<pid>/task/<pid>/schedstat), which also counts the turns too
# short to be a gap. Wall time on a busy machine also counts waiting for a
# core, so the machine's load is printed with every session.
#
#   scripts/probe-window.sh <store.sqlite> [runs]        (default runs: 3)
#
# The acts: the first note opened, the reader, the Markdown guide, a
# search typed a key at a time, its first row opened and the reader for it,
# clearing the search (the whole list back), a folder, the editor's modes
# switched (preview, editor, split), then QF_PROBE_SAVES (default 8) keys
# typed into the note a second apart, each saved after the typing pause
# (the median and the longest of those saves' holds), and another folder
# chosen right after. A gap under 8 ms is not logged and shows as 0. A
# window an act opens is waited for and closed only once it is there; an act
# that does not happen (no window opened, it does not close, the main window
# is gone) stops the probe with the act's name and a non-zero exit.
#
# The store is copied into a temporary home, so the given file is never
# written; when the file is missing, a 50,000-note store is made there first
# (bench_notelist --make-store). QF_PROBE_DISPLAY picks the display (default
# :97); QF_PROBE_SHOTS names a folder for a screenshot after each act;
# QF_PROBE_QUERY is the search typed (default "kawa"); QF_PROBE_PROGRAM runs
# another build of the program instead of build-bench's. With
# QF_PROBE_BASELINE=<program> (e.g. a kept copy of an earlier build) each run
# also probes that build, the two sessions back to back in alternating
# order, and prints both side by side under the same load. After the runs,
# each act's medians over them are printed (each build beside the other),
# and the saves of every run taken together: their medians and how many
# held the window's thread over 20 ms of CPU.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
store="${1:?usage: probe-window.sh <store.sqlite> [runs]}"
runs="${2:-3}"
display="${QF_PROBE_DISPLAY:-:97}"
query="${QF_PROBE_QUERY:-kawa}"
saves="${QF_PROBE_SAVES:-8}"
bench_dir="$root/build-bench"
program="${QF_PROBE_PROGRAM:-$bench_dir/src/qel-folian}"
baseline="${QF_PROBE_BASELINE:-}"

for target in qel-folian qf_window_gap_probe bench_notelist; do
  QF_BUILD_DIR="$bench_dir" QF_BUILD_TYPE=Release QF_TARGET="$target" \
    "$root/scripts/build.sh" -DQF_BUILD_TESTS=OFF -DQF_BUILD_BENCH=ON >/dev/null
done
probe_lib="$(find "$bench_dir/bench" -name 'libqf_window_gap_probe.so' | head -n1)"
if [ ! -f "$store" ]; then
  echo "making a 50,000-note store in $store"
  QT_QPA_PLATFORM=offscreen QF_NOTELIST_STORE="$store" \
    "$bench_dir/bench/bench_notelist" --make-store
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
load() { cut -d' ' -f1-3 /proc/loadavg; }

# The window's thread's CPU time so far, in ms (the kernel's nanoseconds;
# the thread that runs the event loop is the program's first).
thread_cpu() {
  awk '{ printf "%.1f", $1 / 1e6 }' "/proc/$app/task/$app/schedstat"
}

# The longest gap logged between two moments: "wall cpu" in ms.
longest_gap() {
  awk -v from="$2" -v to="$3" \
    '$1 >= from && $1 <= to && $2 > wall { wall = $2; cpu = $3 }
     END { printf "%.1f %.1f", wall + 0, cpu + 0 }' "$1"
}

# A window by its whole title, once the same one has stayed up for a moment
# (the first window found at start-up can be a passing one, and a search
# that meets a window going away fails).
window_of() {
  local id previous="" tries
  for tries in $(seq 1 60); do
    sleep 1
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n1)" || id=""
    if [ -n "$id" ] && [ "$id" = "$previous" ]; then
      echo "$id"
      return 0
    fi
    previous="$id"
  done
  echo "no window named $1" >&2
  return 1
}

# An act that did not happen stops the probe, named, before anything is
# done to a window it did not mean (the trap ends the program and the
# display).
stop_at() {
  echo "probe stopped at \"$1\": $2" >&2
  exit 1
}

# The main window as it is now, brought to the front: Qt can make a window
# anew (a web view shown in it for the first time), so its id is looked up
# before each act.
front_main() {
  local id tries
  for tries in $(seq 1 50); do
    id="$(xdotool search --onlyvisible --name '^qel Folian$' 2>/dev/null | tail -n1)" || id=""
    if [ -n "$id" ] && xdotool windowactivate --sync "$id" 2>/dev/null; then
      main="$id"
      return 0
    fi
    sleep 0.2
  done
  stop_at "$1" "the main window is gone"
}

# A window of the program's other than the main one, shown (viewable) now,
# whose title matches the pattern: its id, or nothing.
shown_window() {
  local id name
  for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
    name="$(xdotool getwindowname "$id" 2>/dev/null)" || continue
    if [ -n "$name" ] && [ "$name" != "qel Folian" ] && [[ "$name" =~ $1 ]]; then
      echo "$id"
      return 0
    fi
  done
  return 0
}

# Waits for the window an act opened (its title matching the pattern), at
# most `seconds`; stops the probe, naming the act, when none came.
wait_for_window() {
  local act_name="$1" pattern="$2" seconds="$3" id tries
  for tries in $(seq 1 $((seconds * 10))); do
    id="$(shown_window "$pattern")"
    if [ -n "$id" ]; then
      opened="$id"
      return 0
    fi
    sleep 0.1
  done
  stop_at "$act_name" "no window opened"
}

# Closes the window an act opened, as its user does (Alt+F4 once it is the
# active window), and waits until it is off the screen; the main window is
# never sent the key.
close_opened() {
  local act_name="$1" tries
  if ! xdotool windowactivate --sync "$opened" 2>/dev/null ||
    [ "$(xdotool getactivewindow 2>/dev/null)" != "$opened" ]; then
    stop_at "$act_name" "the window it opened could not be brought to the front"
  fi
  xdotool key alt+F4
  for tries in $(seq 1 50); do
    if ! xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -qx "$opened"; then
      return 0
    fi
    sleep 0.1
  done
  stop_at "$act_name" "the window it opened did not close"
}

# Notes one figure of the session: the act's name and "wall cpu [total]".
note_figure() {
  printf '%s\t%s\n' "$1" "$2" >>"$results"
}

shot() {
  if [ -n "${QF_PROBE_SHOTS:-}" ]; then
    mkdir -p "$QF_PROBE_SHOTS"
    import -window root "$QF_PROBE_SHOTS/run$run-$label-${1// /_}.png"
  fi
}

# The act's name, then the command that performs it; the program is given
# `settle` seconds to finish what the act started.
act() {
  local name="$1" settle="$2"
  shift 2
  local from to cpu_from cpu_to
  front_main "$name"
  cpu_from="$(thread_cpu)"
  from="$(now_ms)"
  "$@"
  sleep "$settle"
  to="$(now_ms)"
  cpu_to="$(thread_cpu)"
  note_figure "$name" "$(longest_gap "$log" "$from" "$to") $(awk -v a="$cpu_from" -v b="$cpu_to" 'BEGIN { printf "%.1f", b - a }')"
  shot "$name"
}

# Where a row, a sidebar item, the note's text and the search field stand
# in the main window's own area at 1600x1000 with the default interface
# size (x y).
first_row=(380 130)
folder_item=(70 107)
other_folder_item=(70 172)
note_text=(800 400)
search_field=(330 35)

click_at() {
  xdotool mousemove --window "$main" "$1" "$2" click 1
}
open_first_row() { click_at "${first_row[@]}"; }
open_reader() { xdotool key --window "$main" ctrl+shift+r; }
open_guide() { xdotool key --window "$main" ctrl+slash; }
search_typed() {
  xdotool key --window "$main" ctrl+shift+f
  sleep 0.3
  xdotool type --delay 150 "$query"
}
clear_search() {
  click_at "${search_field[@]}"
  sleep 0.3
  xdotool key ctrl+a BackSpace
}
folder_filter() { click_at "${folder_item[@]}"; }
other_folder_filter() { click_at "${other_folder_item[@]}"; }
toggle_preview() { xdotool key --window "$main" ctrl+shift+p; }
toggle_split() { xdotool key --window "$main" ctrl+shift+l; }

# Keys typed into the open note a second apart: each is saved after the
# typing pause (150 ms). Every save's longest gap, from its key to the next,
# goes to $saves_log; the session's median and longest save to $results.
typed_saves() {
  front_main "Save after a typing pause"
  click_at "${note_text[@]}"
  sleep 1
  xdotool key End
  sleep 1
  local i from to
  : >"$saves_log"
  for i in $(seq 1 "$saves"); do
    from="$(now_ms)"
    xdotool key a
    sleep 1
    to="$(now_ms)"
    longest_gap "$log" "$from" "$to" >>"$saves_log"
    echo >>"$saves_log"
  done
  shot "saves"
  # By the thread's CPU time: the median save's and the longest one's.
  note_figure "Save after a typing pause, median" \
    "$(sort -k2,2n "$saves_log" | awk '{ line[NR] = $0 } END { print line[int((NR + 1) / 2)] }')"
  note_figure "Save after a typing pause, longest" "$(sort -k2,2n "$saves_log" | tail -n1)"
}

# One session of the program given: every act once, its figures in
# $results, the load at its start in $results.load.
session() {
  local program="$1"
  home="$work/run$run-$label"
  mkdir -p "$home/home" "$home/config" "$home/data/qel Folian" "$home/cache" "$home/runtime"
  chmod 700 "$home/runtime"
  cp "$store" "$home/data/qel Folian/qelFolian.sqlite"
  if [ -f "$store-wal" ]; then
    cp "$store-wal" "$home/data/qel Folian/qelFolian.sqlite-wal"
  fi
  log="$home/gaps.log"
  results="$home/results"
  saves_log="$home/saves"
  : >"$log"
  : >"$results"
  HOME="$home/home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" \
    QF_GAP_PROBE_LOG="$log" QF_GAP_PROBE_MIN_MS=8 LD_PRELOAD="$probe_lib" \
    "$program" >"$home/out.log" 2>&1 &
  app=$!
  pids+=("$app")
  main="$(window_of 'qel Folian')"
  front_main "Start-up"
  xdotool windowmove "$main" 0 0 windowsize --sync "$main" 1600 1000
  # Start-up, the web engine's start included, is not measured.
  sleep 4
  load >"$results.load"
  act "First note opened after start" 2 open_first_row
  # A window an act opens is closed only once it is there: Alt+F4 sent
  # before it shows would close the main window instead.
  act "Opening the reader" 3 open_reader
  wait_for_window "Opening the reader" '.' 30
  close_opened "Opening the reader"
  sleep 1
  act "Opening the Markdown guide" 3 open_guide
  wait_for_window "Opening the Markdown guide" '^(Przewodnik Markdown|Markdown Guide)' 30
  close_opened "Opening the Markdown guide"
  sleep 1
  act "Search as typed" 1.5 search_typed
  act "Opening the first row after a search" 2 open_first_row
  # The reader once more, now for that other note.
  act "Opening the reader again" 3 open_reader
  wait_for_window "Opening the reader again" '.' 30
  close_opened "Opening the reader again"
  sleep 1
  act "Clearing the search" 2 clear_search
  act "Folder filter" 2 folder_filter
  # The folder's first note, for the acts on an open note.
  open_first_row
  sleep 2
  act "Mode: preview" 2 toggle_preview
  act "Mode: editor" 2 toggle_preview
  act "Mode: split" 2 toggle_split
  typed_saves
  # The first act after typing: the window's connection reads the store
  # again after the saves written by the editor's writer.
  act "Folder filter after typing" 2 other_folder_filter
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  # The figures stay; the session's copy of the store goes.
  rm -rf "$home/data"
}

# The median of the numbers on standard input (the lower middle one of an
# even count).
median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "-" }'
}

# One build's figure for an act over every run: "wall cpu total", each the
# median of its own column ("-" where no run has one).
act_medians() {
  local label="$1" name="$2" files=("$work"/run*-"$1"/results) column
  for column in 1 2 3; do
    awk -F'\t' -v n="$name" -v c="$column" \
      '$1 == n { split($2, f, " "); if (f[c] != "") print f[c] }' "${files[@]}" | median
  done | paste -sd' '
}

# One build's saves over every run together: "count wall cpu over20", the
# medians of wall and CPU time, and how many held the thread over 20 ms CPU.
save_medians() {
  local files=("$work"/run*-"$1"/saves)
  printf '%s %s %s %s' "$(cat "${files[@]}" | grep -c .)" \
    "$(awk '{ print $1 }' "${files[@]}" | median)" \
    "$(awk '{ print $2 }' "${files[@]}" | median)" \
    "$(awk '$2 > 20 { n++ } END { print n + 0 }' "${files[@]}")"
}

# Each figure of one build: the longest gap's wall and CPU time, and the
# thread's CPU time over the whole act.
figure_columns() {
  local wall cpu total
  read -r wall cpu total <<<"$1"
  printf ' %8s %8s %8s' "$wall" "$cpu" "${total:--}"
}

column_heads() {
  local i
  for ((i = 0; i < $1; i++)); do printf ' %8s %8s %8s  ' "wall ms" "cpu ms" "act cpu"; done
}

print_run() {
  local this="$work/run$run-this/results"
  if [ -z "$baseline" ]; then
    echo "run $run (load $(cat "$this.load"))"
    printf '  %-40s%s\n' "act (longest gap; act cpu: the whole act)" "$(column_heads 1)"
    while IFS=$'\t' read -r name figures; do
      printf '  %-40s%s\n' "$name" "$(figure_columns "$figures")"
    done <"$this"
    return
  fi
  local base="$work/run$run-baseline/results"
  echo "run $run: this build first: $([ "${order[0]}" = this ] && echo yes || echo no)" \
    "(load $(cat "$this.load") | baseline's session: $(cat "$base.load"))"
  printf '  %-40s %26s    %26s\n' "act (longest gap; act cpu: the whole act)" "this build" "baseline"
  printf '  %-40s%s\n' "" "$(column_heads 2)"
  paste "$this" "$base" | while IFS=$'\t' read -r name figures _ base_figures; do
    printf '  %-40s%s  %s\n' "$name" "$(figure_columns "$figures")" "$(figure_columns "$base_figures")"
  done
}

# The medians over every run, each build beside the other, and the load at
# the start of each session.
print_summary() {
  local labels=(this) label
  [ -n "$baseline" ] && labels+=(baseline)
  echo "medians over $runs runs (each column the median of its own figures)"
  for label in "${labels[@]}"; do
    echo "  load at the start of each session of $label: $(cat "$work"/run*-"$label"/results.load | awk '{ print $1 }' | paste -sd' ')"
  done
  printf '  %-40s' "act (longest gap; act cpu: the whole act)"
  for label in "${labels[@]}"; do printf ' %26s  ' "$label"; done
  printf '\n  %-40s%s\n' "" "$(column_heads "${#labels[@]}")"
  local name
  while IFS=$'\t' read -r name _; do
    case "$name" in "Save after a typing pause"*) continue ;; esac
    printf '  %-40s' "$name"
    for label in "${labels[@]}"; do
      printf '%s  ' "$(figure_columns "$(act_medians "$label" "$name")")"
    done
    printf '\n'
  done <"$work/run1-this/results"
  printf '  %-40s' "Save after a typing pause, every save"
  for label in "${labels[@]}"; do
    read -r count wall cpu over <<<"$(save_medians "$label")"
    printf '%s  ' "$(figure_columns "$wall $cpu")"
  done
  printf '\n'
  for label in "${labels[@]}"; do
    read -r count wall cpu over <<<"$(save_medians "$label")"
    echo "  $label: $count saves, $over of them over 20 ms CPU"
  done
}

for run in $(seq 1 "$runs"); do
  if [ -z "$baseline" ]; then
    order=(this)
  elif [ $((run % 2)) -eq 1 ]; then
    # Back to back, the first session alternating between the builds.
    order=(this baseline)
  else
    order=(baseline this)
  fi
  for label in "${order[@]}"; do
    if [ "$label" = this ]; then session "$program"; else session "$baseline"; fi
  done
  print_run
done
print_summary
