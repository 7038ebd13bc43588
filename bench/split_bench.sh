#!/usr/bin/env bash
# Times orindel-split against cp and GNU split on one large file of random bytes, side by side in
# one hyperfine run, then takes orindel-split's peak memory for the fewest and the most pieces.
# orindel-split runs with --no-sync, as cp and split do not wait for the disk either;
# bench/sync_bench.sh measures the split that does against cp followed by sync.
#
#   bench/split_bench.sh [WORK_PARENT]
#
# WORK_PARENT (default /var/tmp, or $ORINDEL_BENCH_DIR) gets a work folder for the source and the
# outputs, removed at the end; it needs twice the source's size free. The source stays in the page
# cache between runs on any machine with a few GiB of memory to spare, so the figures compare the
# writing side. Results (markdown, JSON, CSV) go to build/bench/ unless $ORINDEL_BENCH_RESULTS says
# otherwise. $ORINDEL_BENCH_MIB (default 2048) and $ORINDEL_BENCH_RUNS (default 7) size the run;
# $ORINDEL_SPLIT names another orindel-split to time (built otherwise).
#
# Targets: orindel-split at most 1.1 times cp, at most half GNU split -n 3, peak memory under
# 16 MiB whatever the size and count.
#
#   bench/split_bench.sh --xfs [WORK_PARENT]
#
# times the split with --no-sync of $ORINDEL_BENCH_MIB (default 1024) MiB into 3, 7 and 99 pieces
# against GNU split -n of the same count, on an XFS made for it on a loop image in WORK_PARENT
# (removed at the end; needs root), in rounds of one hyperfine run each (bench_compare in
# bench/common.sh), into build/bench/split_bench_xfs.md. There a piece given a length that is no
# multiple of a block is written back at once, and the split waits for it. Target: at most 1.05
# times split -n at the median.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
xfs=false
if [[ ${1:-} == --xfs ]]; then
  xfs=true
  shift
fi
work_parent=${1:-${ORINDEL_BENCH_DIR:-/var/tmp}}
size_mib=${ORINDEL_BENCH_MIB:-2048}
runs=${ORINDEL_BENCH_RUNS:-7}
results=${ORINDEL_BENCH_RESULTS:-$root/build/bench}

source "$root/bench/common.sh"

if $xfs; then
  size_mib=${ORINDEL_BENCH_MIB:-1024}
  bench_need split_bench hyperfine split jq taskset
  bench_splitter split_bench
  bench_mount split-bench xfs $((size_mib * 3 + 1024)) "$work_parent"
  bench_source bench "$mounted" "$size_mib"
  mkdir -p "$results"
  rm -f "$results/split_bench_xfs.md"
  q_splitter=$(printf '%q' "$splitter")
  q_source=$(printf '%q' "$source_file")
  q_out=$(printf '%q' "$out")
  for count in 3 7 99; do
    bench_compare split_bench_xfs "XFS, $size_mib MiB, --no-sync, N = $count" 1.05 \
      "rm -rf $q_out && mkdir $q_out && sync" \
      "orindel-split --parts $count" \
      "$q_splitter split $q_source --parts $count --to $q_out --quiet --no-sync" \
      "split -n $count" "split -n $count $q_source $q_out/x"
  done
  exit 0
fi
bench_need split_bench hyperfine split cp
[[ -x /usr/bin/time ]] || { echo "split_bench: /usr/bin/time is not installed" >&2; exit 1; }
bench_splitter split_bench
bench_source bench "$work_parent" "$size_mib"
mkdir -p "$results"

q_splitter=$(printf '%q' "$splitter")
q_source=$(printf '%q' "$source_file")
q_out=$(printf '%q' "$out")

# --parts 4 is there for comparison: its pieces start at multiples of the page size in the source,
# as a copy's do, and go through copy_file_range; those of --parts 3 do not, and go through a pipe
# with splice instead (bench/count_bench.sh compares the counts with each other). Every command
# writes fresh files into an empty folder; the writeback of the previous run is finished first, so
# that no run pays for another's dirty pages.
echo "== timing ($runs runs each, one warm-up)"
hyperfine \
  --warmup 1 --runs "$runs" \
  --prepare "rm -rf $q_out && mkdir $q_out && sync" \
  --export-markdown "$results/split_bench.md" \
  --export-json "$results/split_bench.json" \
  --export-csv "$results/split_bench.csv" \
  -n "orindel-split --parts 3" "$q_splitter split $q_source --parts 3 --to $q_out --quiet --no-sync" \
  -n "split -n 3" "split -n 3 $q_source $q_out/x" \
  -n "cp" "cp $q_source $q_out/copy" \
  -n "orindel-split --parts 4" "$q_splitter split $q_source --parts 4 --to $q_out --quiet --no-sync"

median() { awk -F, -v name="$1" '$1 == name { print $4 }' "$results/split_bench.csv"; }
orindel=$(median "orindel-split --parts 3")
gnu_split=$(median "split -n 3")
copy=$(median "cp")
aligned=$(median "orindel-split --parts 4")

peak_kib() {
  rm -rf "$out" && mkdir "$out"
  /usr/bin/time -v "$splitter" split "$source_file" --parts "$1" --to "$out" --quiet 2>&1 >/dev/null |
    awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'
}
echo "== peak memory"
rss_2=$(peak_kib 2)
rss_99=$(peak_kib 99)
rm -rf "$out"

verdict() { awk -v value="$1" -v limit="$2" 'BEGIN { print (value <= limit) ? "meets" : "misses" }'; }
ratio_cp=$(awk -v a="$orindel" -v b="$copy" 'BEGIN { printf "%.3f", a / b }')
ratio_split=$(awk -v a="$orindel" -v b="$gnu_split" 'BEGIN { printf "%.3f", a / b }')
ratio_aligned=$(awk -v a="$aligned" -v b="$copy" 'BEGIN { printf "%.3f", a / b }')

{
  echo
  echo "Source: $size_mib MiB of random bytes in $work_parent ($(df -T "$work_parent" | awk 'NR == 2 { print $2 }'))"
  printf 'median  orindel-split --parts 3  %.3f s\n' "$orindel"
  printf 'median  split -n 3               %.3f s\n' "$gnu_split"
  printf 'median  cp                       %.3f s\n' "$copy"
  printf 'median  orindel-split --parts 4  %.3f s   (pieces aligned to pages)\n' "$aligned"
  echo "ratio   orindel/cp     $ratio_cp   (target <= 1.1: $(verdict "$ratio_cp" 1.1))"
  echo "ratio   orindel/split  $ratio_split   (target <= 0.5: $(verdict "$ratio_split" 0.5))"
  echo "ratio   orindel --parts 4/cp  $ratio_aligned   (for comparison)"
  echo "peak RSS --parts 2    $rss_2 KiB   (target < 16384 KiB: $(verdict "$rss_2" 16383))"
  echo "peak RSS --parts 99   $rss_99 KiB   (target < 16384 KiB: $(verdict "$rss_99" 16383))"
} | tee "$results/split_bench.txt"
