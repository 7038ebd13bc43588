#!/usr/bin/env bash
# Starts the window RUNS times in one X session (Xvfb with openbox, as a desktop has a window
# manager) and times two things a user waits for: from the start of the process to the first
# paint of the window, and from the first click on 「分割するﾌｧｲﾙ...」 to the first paint of the
# file chooser. Prints the distribution of each (min, median, p90, max, and the starts over 1 s).
#
#   bench/startup_bench.sh [RUNS]
#
# RUNS defaults to 50 ($ORINDEL_BENCH_RUNS). The program is build/release/app/orindel, built first,
# unless $ORINDEL_BENCH_PROGRAM names another. It is copied into a folder of its own, since it
# keeps Orindel.ini beside itself: every series starts without settings, and the chooser opens on
# that folder. $ORINDEL_BENCH_FILES (default 0) puts that many files of 16 KiB there, named as
# pieces are (part0001.bun, ...), names that do not tell their type: a folder like a user's
# downloads or the pieces of earlier splits.
#
# Every start gets a fresh XDG_RUNTIME_DIR, where the program keeps the lock that refuses a second
# instance. The series has an XDG_CONFIG_HOME of its own: Qt's file dialogs keep the folder they
# last showed in QtProject.conf there, shared by every Qt program of the user, and the first
# chooser of a process lists that folder as well, so another program's dialog would otherwise
# change the figures.
#
# $ORINDEL_BENCH_PAUSE (default 0.5 s) is how long after the first paint the pointer moves onto
# the button; the click follows 0.1 s later. Per-start figures (CSV) and the summary go to
# build/bench/ unless $ORINDEL_BENCH_RESULTS says otherwise. The paint moments come from the
# program itself (ORINDEL_PAINT_TIMES, see toolkit/qt/paint_times.h), on CLOCK_MONOTONIC, as do
# the moments of the start and the click taken here.
#
#   bench/startup_bench.sh --cli
#
# times what orindel-split's own start costs where the files are small, each row side by side with
# its peer in rounds of one hyperfine run each (bench_compare in bench/common.sh), into
# build/bench/startup_cli.md: --version against cp's and split's, 1,000 splits of files of 10 KiB
# with --no-sync into 2 against split -n 2 (target 1.3 times), and 1 MiB into 99 pieces on a tmpfs
# against split -n 99 (target 1.3 times; the tmpfs is mounted for it, which needs root).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [[ ${1:-} == --cli ]]; then
  results=${ORINDEL_BENCH_RESULTS:-$root/build/bench}
  source "$root/bench/common.sh"
  bench_need startup_bench hyperfine jq taskset split cp
  bench_splitter startup_bench
  mkdir -p "$results"
  rm -f "$results/startup_cli.md"
  bench_mount startup-bench tmpfs 512 "${TMPDIR:-/tmp}"
  work=$mounted/work
  mkdir -p "$work/small" "$work/out"
  q_splitter=$(printf '%q' "$splitter")
  q_work=$(printf '%q' "$work")
  fresh="rm -rf $q_work/out && mkdir $q_work/out"

  bench_warmup=20 bench_no_shell=1 ORINDEL_BENCH_RUNS_EACH=${ORINDEL_BENCH_RUNS_EACH:-200} \
    bench_compare startup_cli "--version" 1.1 "true" \
    "orindel-split --version" "$q_splitter --version" "cp --version" "cp --version" \
    "split --version" "split --version"

  head -c 1M /dev/urandom >"$work/one.bin"
  bench_warmup=3 ORINDEL_BENCH_RUNS_EACH=${ORINDEL_BENCH_RUNS_EACH:-20} \
    bench_compare startup_cli "1 MiB into 99 pieces on tmpfs, --no-sync" 1.3 "$fresh" \
    "orindel-split --parts 99" \
    "$q_splitter split $q_work/one.bin --parts 99 --to $q_work/out --quiet --no-sync" \
    "split -n 99" "split -n 99 $q_work/one.bin $q_work/out/x"

  # The files are split where a user keeps them, on the disk of the bench folder, not the tmpfs.
  small=$(mktemp -d "${ORINDEL_BENCH_DIR:-/var/tmp}/orindel-startup-small.XXXXXX")
  trap 'rm -rf "$small"; bench_cleanup' EXIT
  mkdir "$small/src"
  for i in $(seq -w 1 1000); do
    head -c 10240 /dev/urandom >"$small/src/f$i"
  done
  q_small=$(printf '%q' "$small")
  bench_warmup=1 ORINDEL_BENCH_RUNS_EACH=${ORINDEL_BENCH_RUNS_EACH:-2} \
    bench_compare startup_cli "1,000 splits of 10 KiB into 2, --no-sync" 1.3 \
    "rm -rf $q_small/out && mkdir $q_small/out" \
    "orindel-split --parts 2" \
    "for f in $q_small/src/*; do $q_splitter split \$f --parts 2 --to $q_small/out --quiet --no-sync; done" \
    "split -n 2" "for f in $q_small/src/*; do split -n 2 \$f $q_small/out/\${f##*/}.; done"
  exit 0
fi
runs=${1:-${ORINDEL_BENCH_RUNS:-50}}
pause=${ORINDEL_BENCH_PAUSE:-0.5}
files=${ORINDEL_BENCH_FILES:-0}
results=${ORINDEL_BENCH_RESULTS:-$root/build/bench}
# Whole seconds a start may take to paint, or a click to bring up the chooser, before it counts
# as hung.
limit=30

for tool in Xvfb openbox xdotool xprop perl; do
  command -v "$tool" >/dev/null || { echo "startup_bench: $tool is not installed" >&2; exit 1; }
done

program=${ORINDEL_BENCH_PROGRAM:-}
if [[ -z $program ]]; then
  echo "== building the release preset"
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release --target orindel)
  program=$root/build/release/app/orindel
fi
[[ -x $program ]] || { echo "startup_bench: no program at $program" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/orindel-startup.XXXXXX")
server_pid=
manager_pid=
app_pid=
cleanup() {
  for pid in $app_pid $manager_pid $server_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/program" "$work/config"
cp "$program" "$work/program/orindel"
for i in $(seq -f %04g "$files"); do
  head -c 16384 /dev/urandom >"$work/program/part$i.bun"
done
mkdir -p "$results"

# Monotonic seconds, printed and then, when a command follows, replaced by it: the moment is
# the last thing before the command runs.
stamp() {
  perl -MTime::HiRes=clock_gettime,CLOCK_MONOTONIC -e \
    'printf "%.6f\n", clock_gettime(CLOCK_MONOTONIC); if (@ARGV) { exec { $ARGV[0] } @ARGV; die "$ARGV[0]: $!\n" }' \
    "$@"
}

# Waits until `pattern` appears in `file`, or `limit` seconds pass; prints the first match.
await_line() {
  local file=$1 pattern=$2 deadline=$((SECONDS + limit))
  while ((SECONDS < deadline)); do
    if grep -m 1 -E "$pattern" "$file" 2>/dev/null; then
      return 0
    fi
    sleep 0.01
  done
  return 1
}

# The main window of process `pid`. xdotool's search fails outright when a window goes away while
# it walks the tree, as the X server's own or the program's passing windows may: it is asked again.
find_window() {
  local found
  for _ in $(seq 50); do
    if found=$(xdotool search --onlyvisible --pid "$1" --name '^Orindel$' 2>/dev/null) &&
      [[ -n $found ]]; then
      head -n 1 <<<"$found"
      return 0
    fi
    sleep 0.02
  done
  return 1
}

# Seconds from a stamp to the moment of a "painted" line.
since() {
  awk -v from="$1" '{ printf "%.3f", $3 - from }' <<<"$2"
}

# The X server picks a free display and writes its number once it accepts clients.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server_pid=$!
read -r display <"$work/display" || true
[[ -n $display ]] || { echo "startup_bench: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export DISPLAY=:$display
openbox >"$work/openbox.log" 2>&1 &
manager_pid=$!
# openbox has taken over once it names itself on the root window.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done

# The centre of 「分割するﾌｧｲﾙ...」 in the window: the frame sits at (12,12), the button at (12,12)
# in the frame, 113 x 25 pixels.
button_x=80
button_y=36
painted='^orindel: painted [0-9.]+'
csv=$results/startup_bench.csv
echo "start,paint_s,click_to_chooser_s" >"$csv"

echo "== $runs starts of $program on $DISPLAY, $files files beside it"
for run in $(seq "$runs"); do
  runtime=$(mktemp -d "$work/runtime.XXXXXX")
  chmod 700 "$runtime"
  log=$work/run$run.log
  XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb ORINDEL_PAINT_TIMES=1 \
    stamp "$work/program/orindel" >"$work/started" 2>"$log" &
  app_pid=$!
  paint_s=hung
  chooser_s=hung
  if line=$(await_line "$log" "$painted Orindel\$"); then
    paint_s=$(since "$(head -n 1 "$work/started")" "$line")
    if window=$(find_window "$app_pid"); then
      sleep "$pause"
      xdotool mousemove --window "$window" "$button_x" "$button_y"
      sleep 0.1
      clicked=$(stamp xdotool click 1)
      if line=$(await_line "$log" "$painted ﾌｧｲﾙを開く\$"); then
        chooser_s=$(since "$clicked" "$line")
        xdotool key Escape
      fi
    fi
  fi
  kill "$app_pid" 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -KILL "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=
  rm -rf "$runtime"
  echo "$run,$paint_s,$chooser_s" >>"$csv"
  printf '%3d  paint %-7s  click to chooser %s\n' "$run" "$paint_s" "$chooser_s"
done

# min, median, p90 (nearest rank), max and the count over 1 s of one column. A hung start counts
# as over 1 s and as slower than any other.
summary() {
  tail -n +2 "$csv" | cut -d, -f"$1" | sed 's/^hung$/inf/' | sort -g |
    awk -v name="$2" '{ v[NR] = $1; if ($1 == "inf" || $1 > 1) over++ }
      END {
        median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%-17s min %s  median %.3f  p90 %s  max %s  over 1 s: %d of %d\n",
          name, v[1], median, v[int(0.9 * NR + 0.999999)], v[NR], over, NR
      }'
}
{
  echo
  echo "$runs starts, $files files in the chooser's folder, seconds"
  summary 2 "start to paint"
  summary 3 "click to chooser"
} | tee "$results/startup_bench.txt"
