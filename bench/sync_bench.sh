#!/usr/bin/env bash
# Times orindel-split, which counts as done only once its pieces and script are on the disk,
# against cp followed by sync of the copy and its folder, and against cp alone, in interleaved
# rounds, at several piece counts; it gives each command's least and median wall time and their
# ratio to "cp; sync".
#
#   bench/sync_bench.sh [WORK_PARENT]
#
# Each round runs every command once, in a new random order, each in a fresh output folder after
# a sync of everything, so that no run pays for another's dirty pages. orindel-split starts each
# piece's writeback as soon as the piece is written, and waits for all of them once the last is:
# it should take about as long as a copy and its sync. "--no-sync" is there for comparison with
# cp alone.
#
# WORK_PARENT (default /var/tmp, or $ORINDEL_BENCH_DIR) gets a work folder for the source and the
# outputs, removed at the end; it needs twice the source's size free, on the disk to measure (not
# a tmpfs, where a sync costs nothing). $ORINDEL_BENCH_MIB (default 1024), $ORINDEL_BENCH_ROUNDS
# (default 7), $ORINDEL_BENCH_COUNTS (default "2 3 7 99"); $ORINDEL_SPLIT names another
# orindel-split to time (built otherwise). Results go to build/bench/ unless
# $ORINDEL_BENCH_RESULTS says otherwise: sync_bench.csv, one line per run, and sync_bench.md.
#
# Target: every count at most 1.1 times "cp; sync" (least wall time).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work_parent=${1:-${ORINDEL_BENCH_DIR:-/var/tmp}}
size_mib=${ORINDEL_BENCH_MIB:-1024}
rounds=${ORINDEL_BENCH_ROUNDS:-7}
read -r -a counts <<<"${ORINDEL_BENCH_COUNTS:-2 3 7 99}"
results=${ORINDEL_BENCH_RESULTS:-$root/build/bench}

source "$root/bench/common.sh"
bench_need sync_bench cp sync shuf cmp awk sort
bench_splitter sync_bench
bench_source sync-bench "$work_parent" "$size_mib"
mkdir -p "$results"
csv=$results/sync_bench.csv
table=$results/sync_bench.md

names=("cp; sync" "cp")
for count in "${counts[@]}"; do
  names+=("parts $count" "parts $count --no-sync")
done

# Runs command number $1 once into an empty $out.
run_command() {
  local name=${names[$1]}
  case $name in
    "cp; sync") cp "$source_file" "$out/copy" && sync "$out/copy" "$out" ;;
    cp) cp "$source_file" "$out/copy" ;;
    *--no-sync)
      local count=${name#parts }
      "$splitter" split "$source_file" --parts "${count% --no-sync}" --to "$out" --quiet --no-sync
      ;;
    *) "$splitter" split "$source_file" --parts "${name#parts }" --to "$out" --quiet ;;
  esac
}

fresh_output() {
  rm -rf "$out"
  mkdir "$out"
  sync
}

echo "== checking each command's output"
for ((i = 2; i < ${#names[@]}; i++)); do
  fresh_output
  run_command "$i"
  cat "$out"/*.bun | cmp - "$source_file" ||
    { echo "sync_bench: the pieces of ${names[$i]} are not the source" >&2; exit 1; }
done

echo "== timing ($rounds rounds of ${#names[@]} commands)"
echo "command,round,wall_s" >"$csv"
for ((round = 1; round <= rounds; round++)); do
  for i in $(shuf -e "${!names[@]}"); do
    fresh_output
    start=$(date +%s.%N)
    run_command "$i" >/dev/null
    end=$(date +%s.%N)
    echo "${names[$i]},$round,$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')" \
      >>"$csv"
  done
  printf '.'
done
echo
rm -rf "$out"

# Least and median wall time of command $1.
stat_of() {
  awk -F, -v name="$1" 'NR > 1 && $1 == name { print $3 }' "$csv" |
    sort -g |
    awk '{ v[NR] = $1 } END {
      median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%.3f %.3f", v[1], median
    }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

read -r sync_least sync_median <<<"$(stat_of "cp; sync")"
{
  echo "Source: $size_mib MiB of random bytes in $work_parent" \
    "($(df -T "$work_parent" | awk 'NR == 2 { print $2 }')), $rounds interleaved rounds," \
    "kernel $(uname -r)"
  echo
  echo "| command | wall least | wall median | × cp; sync least | × cp; sync median |"
  echo "|---|---|---|---|---|"
  worst=0
  for ((i = 0; i < ${#names[@]}; i++)); do
    read -r least median <<<"$(stat_of "${names[$i]}")"
    least_ratio=$(ratio "$least" "$sync_least")
    if [[ ${names[$i]} == parts* && ${names[$i]} != *--no-sync ]]; then
      worst=$(awk -v a="$least_ratio" -v b="$worst" 'BEGIN { print (a > b) ? a : b }')
    fi
    printf '| %s | %s s | %s s | %s | %s |\n' "${names[$i]}" "$least" "$median" "$least_ratio" \
      "$(ratio "$median" "$sync_median")"
  done
  echo
  echo "Worst count that waits for the disk, least wall time: $worst × cp; sync (target <= 1.1:" \
    "$(awk -v a="$worst" 'BEGIN { print (a <= 1.1) ? "meets" : "misses" }'))"
} | tee "$table"
