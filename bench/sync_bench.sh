#!/usr/bin/env bash
# Times orindel-split, which counts as done only once its pieces and script are on the disk,
# against cp followed by sync of the copy and its folder, at several piece counts, each count side
# by side with "cp; sync" in rounds of one hyperfine run each (bench_compare in bench/common.sh),
# each run in a fresh output folder after a sync of everything, so that no run pays for another's
# dirty pages. It gives both sides' least and median wall time and their ratio. orindel-split
# starts each piece's writeback on a thread of its own as the piece is copied, and waits for all
# of them once the last is written: it should take about as long as a copy and its sync.
# "--no-sync" and cp alone are there for comparison.
#
#   bench/sync_bench.sh [--xfs] [WORK_PARENT]
#
# WORK_PARENT (default /var/tmp, or $ORINDEL_BENCH_DIR) gets a work folder for the source and the
# outputs, removed at the end; it needs twice the source's size free, on the disk to measure (not
# a tmpfs, where a sync costs nothing). With --xfs the work folder is on an XFS made for it on a
# loop image there (removed at the end; needs root). $ORINDEL_BENCH_MIB (default 1024),
# $ORINDEL_BENCH_COUNTS (default "2 3 7 99", with --xfs "3 7 99"), $ORINDEL_BENCH_ROUNDS and
# $ORINDEL_BENCH_RUNS_EACH (bench/common.sh); $ORINDEL_SPLIT names another orindel-split to time
# (built otherwise). The table goes to build/bench/sync_bench.md (sync_bench_xfs.md) unless
# $ORINDEL_BENCH_RESULTS names another folder. For ext4 and 4 GiB into 2, median of 7:
#
#   ORINDEL_BENCH_MIB=4096 ORINDEL_BENCH_COUNTS=2 ORINDEL_BENCH_ROUNDS=7 ORINDEL_BENCH_RUNS_EACH=1 \
#     bench/sync_bench.sh
#
# Targets: every count at most 1.1 times "cp; sync" at the median; 4 GiB into 2 on ext4 at most
# 1.05 times.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
xfs=false
if [[ ${1:-} == --xfs ]]; then
  xfs=true
  shift
fi
work_parent=${1:-${ORINDEL_BENCH_DIR:-/var/tmp}}
size_mib=${ORINDEL_BENCH_MIB:-1024}
default_counts="2 3 7 99"
if $xfs; then
  default_counts="3 7 99"
fi
read -r -a counts <<<"${ORINDEL_BENCH_COUNTS:-$default_counts}"
results=${ORINDEL_BENCH_RESULTS:-$root/build/bench}

source "$root/bench/common.sh"
bench_need sync_bench hyperfine jq taskset cp sync cmp awk sort
bench_splitter sync_bench
table=sync_bench
parent=$work_parent
if $xfs; then
  table=sync_bench_xfs
  bench_mount sync-bench xfs $((size_mib * 3 + 1024)) "$work_parent"
  parent=$mounted
fi
bench_source sync-bench "$parent" "$size_mib"
mkdir -p "$results"
rm -f "$results/$table.md"

q_splitter=$(printf '%q' "$splitter")
q_source=$(printf '%q' "$source_file")
q_out=$(printf '%q' "$out")
fresh="rm -rf $q_out && mkdir $q_out && sync"
# A copy of the bytes: cp would otherwise share the source's blocks on XFS, and write nothing.
copy="cp --reflink=never $q_source $q_out/copy"

echo "== checking each count's pieces"
for count in "${counts[@]}"; do
  rm -rf "$out" && mkdir "$out"
  "$splitter" split "$source_file" --parts "$count" --to "$out" --quiet
  cat "$out"/*.bun | cmp - "$source_file" ||
    { echo "sync_bench: the pieces of $count are not the source" >&2; exit 1; }
done

target=1.1
if ((${#counts[@]} == 1 && size_mib >= 4096)) && ! $xfs; then
  target=1.05
fi
fs_type=$(df -T "$parent" | awk 'NR == 2 { print $2 }')
for count in "${counts[@]}"; do
  split="$q_splitter split $q_source --parts $count --to $q_out --quiet"
  bench_compare "$table" "$fs_type, $size_mib MiB, durable, N = $count" "$target" "$fresh" \
    "orindel-split --parts $count" "$split" \
    "cp; sync" "$copy && sync $q_out/copy $q_out" \
    "orindel-split --no-sync" "$split --no-sync" \
    "cp" "$copy"
done
echo
echo "Source: $size_mib MiB of random bytes on $fs_type, kernel $(uname -r)"
cat "$results/$table.md"
