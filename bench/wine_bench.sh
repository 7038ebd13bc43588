#!/usr/bin/env bash
# Times the Windows orindel-split.exe under Wine against the command interpreter's own copy of the
# same file (cmd /c copy /b), side by side in one hyperfine run, in Orindel's Wine prefix with a
# warm server, then checks that the pieces' script, run by cmd, rebuilds the source.
#
#   bench/wine_bench.sh [WORK_PARENT]
#
# WORK_PARENT (default /var/tmp, or $ORINDEL_BENCH_DIR) gets a work folder, removed at the end; it
# needs three times the source's size free. $ORINDEL_BENCH_MIB (default 1024) and
# $ORINDEL_BENCH_RUNS (default 5) size the run; results go to build/bench/ unless
# $ORINDEL_BENCH_RESULTS says otherwise.
#
# Target: the split of a file into 7 pieces within 1.2 times cmd's copy of it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work_parent=${1:-${ORINDEL_BENCH_DIR:-/var/tmp}}
size_mib=${ORINDEL_BENCH_MIB:-1024}
runs=${ORINDEL_BENCH_RUNS:-5}
results=${ORINDEL_BENCH_RESULTS:-$root/build/bench}
run=$root/scripts/wine-run

command -v hyperfine >/dev/null || { echo "wine_bench: hyperfine is not installed" >&2; exit 1; }

echo "== building the windows-release preset"
(cd "$root" && cmake --preset windows-release >/dev/null &&
  cmake --build --preset windows-release --target orindel-split)
splitter=$root/build/windows-release/cli/orindel-split.exe
[[ -f $splitter ]] || { echo "wine_bench: no $splitter after the build" >&2; exit 1; }

work=$(mktemp -d "$work_parent/orindel-wine-bench.XXXXXX")
trap 'rm -rf "$work"; "$run" --stop' EXIT
mkdir -p "$work/out" "$work/joined" "$results"
echo "== writing $size_mib MiB of random bytes"
head -c $((size_mib * 1024 * 1024)) /dev/urandom >"$work/source.bin"

# Wine names the Linux root Z:.
win() { printf 'Z:%s' "${1//\//\\}"; }
"$run" cmd /c exit

hyperfine --warmup 1 --runs "$runs" \
  --export-markdown "$results/wine_bench.md" --export-json "$results/wine_bench.json" \
  -n "orindel-split.exe split --parts 7" \
  "'$run' '$splitter' split '$(win "$work/source.bin")' --parts 7 --to '$(win "$work/out")' -q" \
  -n "cmd /c copy /b" \
  "'$run' cmd /c copy /b '$(win "$work/source.bin")' '$(win "$work/copy.bin")' >/dev/null"

echo "== joining the pieces with cmd"
cp "$work/out/source.bin.bat" "$work/out/join.bat"
(cd "$work/out" && "$run" cmd /c join.bat >/dev/null)
cmp "$work/source.bin" "$work/out/source.bin" && echo "the script rebuilt the source byte for byte"
