#!/usr/bin/env bash
# Times orindel-split --checksums at several piece counts against cp of the source alone and
# sha256sum of the source alone, side by side in one hyperfine run, with the split without
# --checksums at the same counts for reference; then takes the peak memory of split --checksums at
# each count for two sizes of source, to show that it does not grow with the file, and checks its
# pieces with sha256sum -c.
#
#   bench/checksum_bench.sh [WORK_PARENT]
#
# The copy stays in the kernel and the hash reads the pieces back from the page cache on a thread
# of its own, so split --checksums should take about as long as the slower of a copy and a hash,
# not their sum. orindel-split runs with --no-sync, as in bench/split_bench.sh: cp does not wait
# for the disk either. Every command starts with an empty output folder, after a sync, so that no
# run pays for another's dirty pages; sha256sum writes nothing but is timed alike. Where openssl is
# installed, "openssl dgst -sha256" of the source is timed too, for reference: the hash that
# orindel-split itself uses, on one thread, with nothing else to do.
#
# WORK_PARENT (default /var/tmp, or $ORINDEL_BENCH_DIR) gets a work folder for the sources and the
# outputs, removed at the end; it needs a little more than twice the source's size free. A tmpfs
# there (mounted by hand) takes the disk out of the figures and leaves the CPU's share. The
# sources stay in the page cache between runs on any machine with a few GiB of memory to spare.
# $ORINDEL_BENCH_MIB (default 2048) sizes the source timed, $ORINDEL_BENCH_SMALL_MIB (default 512)
# the second one whose peak memory is taken; $ORINDEL_BENCH_RUNS (default 5) and
# $ORINDEL_BENCH_COUNTS (default "2 3 7 99"); $ORINDEL_SPLIT names another orindel-split to time
# (built otherwise). Results go to build/bench/ unless $ORINDEL_BENCH_RESULTS says otherwise:
# checksum_bench.{md,json,csv} from hyperfine, and checksum_bench.txt, the table.
#
# Targets: split --checksums at every count at most 1.1 times the slower of cp and sha256sum (mean
# wall time), and a peak memory under 16 MiB that is the same, within 1 MiB, for both sources.
#
#   bench/checksum_bench.sh --verify [WORK_PARENT]
#
# times orindel-split verify of $ORINDEL_BENCH_MIB (default 1024) MiB split into 7 pieces with
# --checksums against "openssl dgst -sha256" of the same pieces, in rounds of one hyperfine run
# each (bench_compare in bench/common.sh), the pieces in the page cache, into
# build/bench/verify_bench.md. verify takes each piece's digest and the whole file's on threads of
# their own. Target: at most 1.1 times openssl at the median.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [[ ${1:-} == --verify ]]; then
  shift
  work_parent=${1:-${ORINDEL_BENCH_DIR:-/var/tmp}}
  size_mib=${ORINDEL_BENCH_MIB:-1024}
  results=${ORINDEL_BENCH_RESULTS:-$root/build/bench}
  source "$root/bench/common.sh"
  bench_need checksum_bench hyperfine jq taskset openssl
  bench_splitter checksum_bench
  bench_source checksum-bench "$work_parent" "$size_mib"
  mkdir -p "$results" "$out"
  rm -f "$results/verify_bench.md"
  "$splitter" split "$source_file" --parts 7 --to "$out" --quiet --no-sync --checksums
  cat "$out"/*.bun >/dev/null
  q_out=$(printf '%q' "$out")
  bench_compare verify_bench "verify of $size_mib MiB in 7 pieces" 1.1 "true" \
    "orindel-split verify" "$(printf '%q' "$splitter") verify $q_out/source.bin.bat" \
    "openssl dgst -sha256" "openssl dgst -sha256 $q_out/*.bun"
  exit 0
fi
work_parent=${1:-${ORINDEL_BENCH_DIR:-/var/tmp}}
size_mib=${ORINDEL_BENCH_MIB:-2048}
small_mib=${ORINDEL_BENCH_SMALL_MIB:-512}
runs=${ORINDEL_BENCH_RUNS:-5}
read -r -a counts <<<"${ORINDEL_BENCH_COUNTS:-2 3 7 99}"
results=${ORINDEL_BENCH_RESULTS:-$root/build/bench}

source "$root/bench/common.sh"
bench_need checksum_bench hyperfine cp sha256sum awk
[[ -x /usr/bin/time ]] || { echo "checksum_bench: /usr/bin/time is not installed" >&2; exit 1; }
((small_mib < size_mib)) ||
  { echo "checksum_bench: the second source ($small_mib MiB) must be the smaller" >&2; exit 1; }
bench_splitter checksum_bench
bench_source checksum-bench "$work_parent" "$size_mib"
mkdir -p "$results"
csv=$results/checksum_bench.csv

# The smaller source is the start of the larger one; it is only read for the peak memory.
small_file=$work/small.bin
head -c "${small_mib}M" "$source_file" >"$small_file"

q_splitter=$(printf '%q' "$splitter")
q_source=$(printf '%q' "$source_file")
q_out=$(printf '%q' "$out")

commands=(-n "cp" "cp $q_source $q_out/copy" -n "sha256sum" "sha256sum $q_source")
if command -v openssl >/dev/null; then
  commands+=(-n "openssl dgst -sha256" "openssl dgst -sha256 $q_source")
fi
for count in "${counts[@]}"; do
  split_command="$q_splitter split $q_source --parts $count --to $q_out --quiet --no-sync"
  commands+=(-n "split --checksums $count" "$split_command --checksums")
  commands+=(-n "split $count" "$split_command")
done

echo "== timing ($runs runs each, one warm-up)"
hyperfine \
  --warmup 1 --runs "$runs" \
  --prepare "rm -rf $q_out && mkdir $q_out && sync" \
  --export-markdown "$results/checksum_bench.md" \
  --export-json "$results/checksum_bench.json" \
  --export-csv "$csv" \
  "${commands[@]}"

# Mean and standard deviation in seconds of the command named $1.
mean_of() { awk -F, -v name="$1" '$1 == name { print $2 }' "$csv"; }
stddev_of() { awk -F, -v name="$1" '$1 == name { print $3 }' "$csv"; }

# Peak memory in KiB of split --checksums of source $1 into $2 pieces, each run into an empty
# output folder; with a third argument, its pieces are also checked with sha256sum -c, and the
# whole file's line against the source.
peak_kib() {
  local file=$1 count=$2 check=${3:-} listing whole
  rm -rf "$out" && mkdir "$out"
  /usr/bin/time -f '%M' -o "$work/peak" \
    "$splitter" split "$file" --parts "$count" --to "$out" --quiet --no-sync --checksums
  if [[ -n $check ]]; then
    listing=$out/$(basename "$file").sha256
    (cd "$out" && sha256sum -c --quiet "$listing") ||
      { echo "checksum_bench: sha256sum -c refuses the pieces of $count" >&2; exit 1; }
    whole=$(awk 'NR == 1 && $1 == "#" { print $2 }' "$listing")
    [[ $whole == "$check" ]] ||
      { echo "checksum_bench: the whole file's checksum of $count is not the source's" >&2; exit 1; }
  fi
  cat "$work/peak"
}

echo "== peak memory, and the pieces checked with sha256sum -c"
source_digest=$(sha256sum "$source_file" | awk '{ print $1 }')
declare -A rss_small rss_large
for count in "${counts[@]}"; do
  rss_small[$count]=$(peak_kib "$small_file" "$count")
  rss_large[$count]=$(peak_kib "$source_file" "$count" "$source_digest")
done
rm -rf "$out"

copy_mean=$(mean_of "cp")
hash_mean=$(mean_of "sha256sum")
slower=$(awk -v a="$copy_mean" -v b="$hash_mean" 'BEGIN { print (a > b) ? a : b }')
slower_name=$(awk -v a="$copy_mean" -v b="$hash_mean" 'BEGIN { print (a > b) ? "cp" : "sha256sum" }')
figure() { printf '%.3f ± %.3f s' "$(mean_of "$1")" "$(stddev_of "$1")"; }

{
  echo
  echo "Source: $size_mib MiB of random bytes in $work_parent" \
    "($(df -T "$work_parent" | awk 'NR == 2 { print $2 }')), $runs runs each, kernel $(uname -r)," \
    "orindel-split with --no-sync; peak RSS of split --checksums for $small_mib and $size_mib MiB"
  echo
  echo "| count | split --checksums | split | cp | sha256sum | ÷ slower ($slower_name) | peak RSS $small_mib MiB | peak RSS $size_mib MiB |"
  echo "|---|---|---|---|---|---|---|---|"
  worst=0
  worst_growth=0
  worst_rss=0
  for count in "${counts[@]}"; do
    ratio=$(awk -v a="$(mean_of "split --checksums $count")" -v b="$slower" \
      'BEGIN { printf "%.3f", a / b }')
    worst=$(awk -v a="$ratio" -v b="$worst" 'BEGIN { print (a > b) ? a : b }')
    growth=$((rss_large[$count] - rss_small[$count]))
    ((growth > worst_growth)) && worst_growth=$growth
    ((rss_large[$count] > worst_rss)) && worst_rss=${rss_large[$count]}
    ((rss_small[$count] > worst_rss)) && worst_rss=${rss_small[$count]}
    printf '| %s | %s | %s | %s | %s | %s | %s KiB | %s KiB |\n' "$count" \
      "$(figure "split --checksums $count")" "$(figure "split $count")" "$(figure cp)" \
      "$(figure sha256sum)" "$ratio" "${rss_small[$count]}" "${rss_large[$count]}"
  done
  echo
  if [[ -n $(mean_of "openssl dgst -sha256") ]]; then
    echo "openssl dgst -sha256 of the source, for reference: $(figure "openssl dgst -sha256")"
  fi
  echo "Worst count: $worst × the slower of cp and sha256sum (target <= 1.1:" \
    "$(awk -v a="$worst" 'BEGIN { print (a <= 1.1) ? "meets" : "misses" }'))"
  echo "Peak RSS: at most $worst_rss KiB, at most $worst_growth KiB more for the larger source" \
    "(target under 16384 KiB and within 1024 KiB:" \
    "$( ((worst_rss < 16384 && worst_growth <= 1024)) && echo meets || echo misses))"
} | tee "$results/checksum_bench.txt"
