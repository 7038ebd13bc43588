# What the Linux benchmarks share, sourced by each: the tools they need, the orindel-split they
# time, and a work folder holding a source of random bytes. Each function takes the benchmark's
# name first, for its messages.

# Fails unless every tool named after the benchmark's name is installed.
bench_need() {
  local name=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is not installed" >&2; exit 1; }
  done
}

# Sets `splitter`: $ORINDEL_SPLIT when it names one, else the release preset's, built first
# (only the program measured: the rest of the tree is not needed here).
bench_splitter() {
  local name=$1
  if [[ -n ${ORINDEL_SPLIT:-} ]]; then
    splitter=$ORINDEL_SPLIT
  else
    echo "== building the release preset"
    (cd "$root" && cmake --preset release >/dev/null &&
      cmake --build --preset release --target orindel-split)
    splitter=$root/build/release/cli/orindel-split
  fi
  [[ -x $splitter ]] || { echo "$name: no $splitter" >&2; exit 1; }
}

# Sets `work` (a new folder under $2, removed when the script ends), `source_file` in it, holding
# $3 MiB of random bytes read once into the page cache so that every command starts alike, and
# `out`, where the commands write.
bench_source() {
  local name=$1 parent=$2 mib=$3
  work=$(mktemp -d "$parent/orindel-$name.XXXXXX")
  trap bench_cleanup EXIT
  source_file=$work/source.bin
  out=$work/out
  echo "== writing $mib MiB of random bytes to $source_file"
  head -c "${mib}M" /dev/urandom >"$source_file"
  cat "$source_file" >/dev/null
}

# Removes the work folder, and the file system bench_mount made with its image.
bench_cleanup() {
  [[ -n ${work:-} ]] && rm -rf "$work"
  if [[ -n ${bench_image:-} ]]; then
    mountpoint -q "$mounted" && umount "$mounted"
    rm -rf "$bench_image"
  fi
  return 0
}

# The cores every timed command runs on ($ORINDEL_BENCH_CORES, default 12-14): the machine is
# shared, and pinning keeps the other work there off them and both sides of a row alike.
bench_cores=${ORINDEL_BENCH_CORES:-12-14}

# Makes a file system of type $2 (xfs or tmpfs) of $3 MiB for benchmark $1, mounted at a new folder
# under $4 (an XFS on a loop image there), and sets `mounted` to it; both go when the script ends,
# after the work folder that bench_source makes in it. Needs root.
bench_mount() {
  local name=$1 type=$2 mib=$3 parent=$4
  bench_image=$(mktemp -d "$parent/orindel-$name-fs.XXXXXX")
  mounted=$bench_image/mnt
  mkdir "$mounted"
  trap bench_cleanup EXIT
  case $type in
    xfs)
      bench_need "$name" mkfs.xfs mount umount
      truncate -s "${mib}M" "$bench_image/xfs.img"
      mkfs.xfs -q "$bench_image/xfs.img"
      mount -o loop "$bench_image/xfs.img" "$mounted"
      ;;
    tmpfs) mount -t tmpfs -o "size=${mib}m" tmpfs "$mounted" ;;
    *) echo "$name: no file system $type" >&2; exit 1 ;;
  esac
}

# The least and the median of a list of seconds, one a line, as "least median".
bench_least_median() {
  sort -g | awk '{ v[NR] = $1 } END {
    median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.4f %.4f\n", v[1], median
  }'
}

# Times the commands that follow (NAME COMMAND pairs, the first Orindel's and the second its peer,
# then any others) side by side in one hyperfine run, $ORINDEL_BENCH_ROUNDS times (default 5),
# each time $ORINDEL_BENCH_RUNS_EACH runs a command (default 3) after `bench_warmup` untimed ones
# (none unless set), with no shell between hyperfine and the commands where `bench_no_shell` is
# set, the order turned round at every round, so that a spell of load on the machine falls on every command alike. Each run starts with
# the command `prepare`. Appends a row to the table $results/$1.md: both sides' least and median
# wall time, and the ratio of Orindel's to the peer's against `target`, and keeps every run's
# figures in $results/$1-ROW.json.
#   bench_compare TABLE ROW TARGET PREPARE NAME COMMAND NAME COMMAND...
bench_compare() {
  local table=$1 row=$2 target=$3 prepare=$4
  shift 4
  local rounds=${ORINDEL_BENCH_ROUNDS:-5} runs=${ORINDEL_BENCH_RUNS_EACH:-3}
  local -a forward=("$@") backward=() names=()
  local i round json slug
  for ((i = 0; i < $#; i += 2)); do
    names+=("${forward[$i]}")
    backward=(-n "${forward[$i]}" "${forward[$i + 1]}" "${backward[@]}")
  done
  local -a forward_args=()
  for ((i = 0; i < $#; i += 2)); do
    forward_args+=(-n "${forward[$i]}" "${forward[$i + 1]}")
  done
  slug=$(tr -c 'A-Za-z0-9\n' '-' <<<"$row")
  json=$results/$table-$slug.json
  : >"$json.times"
  echo "== $row: $rounds rounds of $runs runs each, on cores $bench_cores"
  for ((round = 1; round <= rounds; round++)); do
    local -a args=("${forward_args[@]}")
    if ((round % 2 == 0)); then
      args=("${backward[@]}")
    fi
    taskset -c "$bench_cores" hyperfine --style none --runs "$runs" --prepare "$prepare" \
      ${bench_warmup:+--warmup "$bench_warmup"} ${bench_no_shell:+--shell=none} \
      --export-json "$json" "${args[@]}" >/dev/null
    jq -r '.results[] | .command as $c | .times[] | "\($c)\t\(.)"' "$json" >>"$json.times"
  done
  local -a least=() median=()
  for name in "${names[@]}"; do
    read -r l m < <(awk -F'\t' -v n="$name" '$1 == n { print $2 }' "$json.times" |
      bench_least_median)
    least+=("$l")
    median+=("$m")
  done
  local ratio_least ratio_median verdict
  ratio_least=$(awk -v a="${least[0]}" -v b="${least[1]}" 'BEGIN { printf "%.3f", a / b }')
  ratio_median=$(awk -v a="${median[0]}" -v b="${median[1]}" 'BEGIN { printf "%.3f", a / b }')
  verdict=$(awk -v a="$ratio_median" -v t="$target" 'BEGIN { print (a <= t) ? "meets" : "misses" }')
  if [[ ! -s $results/$table.md ]]; then
    {
      echo "| row | Orindel least | median | peer | least | median | × least | × median | target (median) |"
      echo "|---|---|---|---|---|---|---|---|---|"
    } >"$results/$table.md"
  fi
  printf '| %s | %s s | %s s | %s | %s s | %s s | %s | %s | <= %s: %s |\n' "$row" "${least[0]}" \
    "${median[0]}" "${names[1]}" "${least[1]}" "${median[1]}" "$ratio_least" "$ratio_median" \
    "$target" "$verdict" | tee -a "$results/$table.md"
  for ((i = 2; i < ${#names[@]}; i++)); do
    printf '| %s: %s | %s s | %s s | | | | | | |\n' "$row" "${names[$i]}" "${least[$i]}" \
      "${median[$i]}" | tee -a "$results/$table.md"
  done
}
