#!/usr/bin/env bash
# Times orindel-split at several piece counts against cp, in interleaved rounds, and gives for each
# command the least and the median CPU time (user + system) and wall time, their ratio to cp's,
# and its peak memory. orindel-split runs with --no-sync, as cp does not wait for the disk either;
# bench/sync_bench.sh measures the split that does against cp followed by sync.
#
#   bench/count_bench.sh [WORK_PARENT]
#
# With a source of a power of two MiB, 2 pieces start at multiples of the page size, as a copy's
# do, and go through copy_file_range; those of 3, 7 and 99 do not, and the copier moves them
# another way. Each round runs every command once, in a new random order, each in a fresh output
# folder after a sync, so that no run pays for another's dirty pages and a slow spell of the
# machine falls on all commands alike rather than on one. CPU time does not wait on the disk, as
# wall time does once the kernel starts writing back during a run. On a virtual machine the same
# command's CPU time can still vary by half from run to run: the least is the figure to compare,
# the median tells how often the machine got in the way.
#
# WORK_PARENT (default /var/tmp, or $ORINDEL_BENCH_DIR) gets a work folder for the source and the
# outputs, removed at the end; it needs twice the source's size free. Sizes and counts:
# $ORINDEL_BENCH_MIB (default 1024), $ORINDEL_BENCH_ROUNDS (default 15), $ORINDEL_BENCH_COUNTS
# (default "2 3 7 99"). $ORINDEL_SPLIT names another orindel-split to time (built otherwise).
# Results go to build/bench/ unless $ORINDEL_BENCH_RESULTS says otherwise: count_bench.csv, one
# line per run, and count_bench.md, the table.
#
# Target: every count at most 1.1 times cp's CPU time, peak memory under 16 MiB.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work_parent=${1:-${ORINDEL_BENCH_DIR:-/var/tmp}}
size_mib=${ORINDEL_BENCH_MIB:-1024}
rounds=${ORINDEL_BENCH_ROUNDS:-15}
read -r -a counts <<<"${ORINDEL_BENCH_COUNTS:-2 3 7 99}"
results=${ORINDEL_BENCH_RESULTS:-$root/build/bench}

source "$root/bench/common.sh"
bench_need count_bench cp shuf cmp awk sort
[[ -x /usr/bin/time ]] || { echo "count_bench: /usr/bin/time is not installed" >&2; exit 1; }
bench_splitter count_bench
bench_source count-bench "$work_parent" "$size_mib"
mkdir -p "$results"
csv=$results/count_bench.csv
table=$results/count_bench.md

names=(cp)
for count in "${counts[@]}"; do
  names+=("parts $count")
done

# Runs command number $1 once into an empty $out, under the program and options that follow.
run_command() {
  local index=$1
  shift
  if [[ $index -eq 0 ]]; then
    "$@" cp "$source_file" "$out/copy"
  else
    "$@" "$splitter" split "$source_file" --parts "${counts[$index - 1]}" --to "$out" --quiet \
      --no-sync
  fi
}

fresh_output() {
  rm -rf "$out"
  mkdir "$out"
  sync
}

# The pieces, joined in name order, must be the source and nothing more: a fast wrong copy is no
# result. This also warms up each command once, untimed.
echo "== checking each count's pieces"
for ((i = 1; i < ${#names[@]}; i++)); do
  fresh_output
  run_command "$i"
  pieces=("$out"/*.bun)
  [[ ${#pieces[@]} -eq ${counts[$i - 1]} ]] ||
    { echo "count_bench: ${names[$i]} wrote ${#pieces[@]} pieces" >&2; exit 1; }
  cat "${pieces[@]}" | cmp - "$source_file" ||
    { echo "count_bench: the pieces of ${names[$i]} are not the source" >&2; exit 1; }
done

echo "== timing ($rounds rounds of ${#names[@]} commands)"
echo "command,round,wall_s,user_s,sys_s,cpu_s" >"$csv"
timing=$work/timing
for ((round = 1; round <= rounds; round++)); do
  for i in $(shuf -e "${!names[@]}"); do
    fresh_output
    # The shell's own timer reads the child's rusage to the millisecond.
    TIMEFORMAT='%3R %3U %3S'
    { time run_command "$i" >/dev/null; } 2>"$timing"
    read -r wall user sys <"$timing"
    cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')
    echo "${names[$i]},$round,$wall,$user,$sys,$cpu" >>"$csv"
  done
  printf '.'
done
echo

# Peak memory apart from the timed runs, so that /usr/bin/time adds nothing to their figures.
echo "== peak memory"
declare -A peak_kib
for ((i = 0; i < ${#names[@]}; i++)); do
  fresh_output
  run_command "$i" /usr/bin/time -f '%M' -o "$work/peak"
  peak_kib[$i]=$(<"$work/peak")
done
rm -rf "$out"

# Least and median of column $2 for command $1.
stat_of() {
  awk -F, -v name="$1" -v column="$2" 'NR > 1 && $1 == name { print $column }' "$csv" |
    sort -g |
    awk '{ v[NR] = $1 } END {
      median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%.3f %.3f", v[1], median
    }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

read -r cp_cpu_least cp_cpu_median <<<"$(stat_of cp 6)"
read -r cp_wall_least cp_wall_median <<<"$(stat_of cp 3)"
{
  echo "Source: $size_mib MiB of random bytes in $work_parent" \
    "($(df -T "$work_parent" | awk 'NR == 2 { print $2 }')), $rounds interleaved rounds," \
    "kernel $(uname -r)"
  echo
  echo "| command | CPU least | CPU median | × cp least | × cp median | wall least | wall median | × cp least | × cp median | peak RSS |"
  echo "|---|---|---|---|---|---|---|---|---|---|"
  worst=0
  for ((i = 0; i < ${#names[@]}; i++)); do
    read -r cpu_least cpu_median <<<"$(stat_of "${names[$i]}" 6)"
    read -r wall_least wall_median <<<"$(stat_of "${names[$i]}" 3)"
    least_ratio=$(ratio "$cpu_least" "$cp_cpu_least")
    worst=$(awk -v a="$least_ratio" -v b="$worst" 'BEGIN { print (a > b) ? a : b }')
    printf '| %s | %s s | %s s | %s | %s | %s s | %s s | %s | %s | %s KiB |\n' "${names[$i]}" \
      "$cpu_least" "$cpu_median" "$least_ratio" "$(ratio "$cpu_median" "$cp_cpu_median")" \
      "$wall_least" "$wall_median" "$(ratio "$wall_least" "$cp_wall_least")" \
      "$(ratio "$wall_median" "$cp_wall_median")" "${peak_kib[$i]}"
  done
  echo
  echo "Worst count, least CPU time: $worst × cp (target <= 1.1:" \
    "$(awk -v a="$worst" 'BEGIN { print (a <= 1.1) ? "meets" : "misses" }'))"
} | tee "$table"
