#!/usr/bin/env bash
# Times the Windows orindel-split.exe under Wine, splitting durably (it waits until its pieces are
# on the disk), against the command interpreter's own copy of the same file (cmd /c copy /b), side
# by side in rounds of one hyperfine run each (bench_compare in bench/common.sh), in Orindel's
# Wine prefix with a warm server, then checks that the pieces' script, run by cmd, rebuilds the
# source.
#
#   bench/wine_bench.sh [WORK_PARENT]
#
# WORK_PARENT (default /var/tmp, or $ORINDEL_BENCH_DIR) gets a work folder, removed at the end; it
# needs three times the source's size free. $ORINDEL_BENCH_MIB (default 1024),
# $ORINDEL_BENCH_ROUNDS and $ORINDEL_BENCH_RUNS_EACH size the run. $ORINDEL_SPLIT_EXE names the
# orindel-split.exe to time (the windows-release preset's, built first, otherwise), and
# $ORINDEL_BENCH_ALSO other builds of it to time in the same runs, by path, separated by spaces:
# a build that waits for its pieces another way, say. The table goes to build/bench/wine_bench.md
# unless $ORINDEL_BENCH_RESULTS names another folder.
#
# Target: the split of a file into 7 pieces within 1.2 times cmd's copy of it, at the median.
# Wine's timing of the disk may not be Windows'.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work_parent=${1:-${ORINDEL_BENCH_DIR:-/var/tmp}}
size_mib=${ORINDEL_BENCH_MIB:-1024}
results=${ORINDEL_BENCH_RESULTS:-$root/build/bench}
run=$root/scripts/wine-run

source "$root/bench/common.sh"
bench_need wine_bench hyperfine jq taskset cmp

splitter=${ORINDEL_SPLIT_EXE:-}
if [[ -z $splitter ]]; then
  echo "== building the windows-release preset"
  (cd "$root" && cmake --preset windows-release >/dev/null &&
    cmake --build --preset windows-release --target orindel-split)
  splitter=$root/build/windows-release/cli/orindel-split.exe
fi
[[ -f $splitter ]] || { echo "wine_bench: no $splitter" >&2; exit 1; }
read -r -a also <<<"${ORINDEL_BENCH_ALSO:-}"

bench_source wine-bench "$work_parent" "$size_mib"
trap 'bench_cleanup; "$run" --stop' EXIT
mkdir -p "$out" "$results"
rm -f "$results/wine_bench.md"

# Wine names the Linux root Z:.
win() { printf 'Z:%s' "${1//\//\\}"; }
"$run" cmd /c exit

q_run=$(printf '%q' "$run")
split_of() {
  printf "%s %q split %q --parts 7 --to %q -q" "$q_run" "$1" "$(win "$source_file")" "$(win "$out")"
}
commands=("orindel-split.exe --parts 7" "$(split_of "$splitter")"
  "cmd /c copy /b" "$q_run cmd /c copy /b $(printf %q "$(win "$source_file")") $(printf %q "$(win "$out/copy.bin")") >/dev/null")
for other in "${also[@]}"; do
  commands+=("$other" "$(split_of "$other")")
done
bench_warmup=1 bench_compare wine_bench "Wine, $size_mib MiB into 7, durable" 1.2 \
  "rm -rf $(printf %q "$out") && mkdir $(printf %q "$out") && sync" "${commands[@]}"

echo "== joining the pieces with cmd"
rm -rf "$out" && mkdir "$out"
"$run" "$splitter" split "$(win "$source_file")" --parts 7 --to "$(win "$out")" -q
cp "$out/source.bin.bat" "$out/join.bat"
(cd "$out" && "$run" cmd /c join.bat >/dev/null)
cmp "$source_file" "$out/source.bin" && echo "the script rebuilt the source byte for byte"
