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
  trap 'rm -rf "$work"' EXIT
  source_file=$work/source.bin
  out=$work/out
  echo "== writing $mib MiB of random bytes to $source_file"
  head -c "${mib}M" /dev/urandom >"$source_file"
  cat "$source_file" >/dev/null
}
