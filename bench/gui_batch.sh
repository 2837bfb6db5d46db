#!/usr/bin/env bash
# Times a batch of the corpus drawings in the GUI (pvconv_gui_batch under a display: from
# Convert All to the batch's last line) against pvconv-cli convert with the same number of
# workers on the same drawings, in the default and the whole-drawing mode; medians of RUNS
# runs of wall time. The time Accept All then takes to save the patterns is printed beside. The drawings are read where they lie: one folder of symbolic links (named after
# their folders, so that no two meet) stands for the corpus's folders, for both programs.
# Prints "name ratio" lines for run.sh's report; nothing when the corpus is missing.
#
# Usage: bench/gui_batch.sh BUILDDIR [CORPUS] [RUNS]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: bench/gui_batch.sh BUILDDIR [CORPUS] [RUNS]}" && pwd)
corpus=${2:-$here/../../shared/corpus/dxf}
runs=${3:-3}
bin=$build/bin
if [ ! -d "$corpus" ]; then
  echo "gui batch: no corpus at $corpus, skipped" >&2
  exit 0
fi
for tool in pvconv-cli pvconv_gui_batch; do
  if [ ! -x "$bin/$tool" ]; then
    echo "gui batch: $bin/$tool is missing, skipped" >&2
    exit 0
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
links=$work/drawings
mkdir -p "$links"
corpus=$(cd "$corpus" && pwd)
while IFS= read -r -d '' file; do
  rel=${file#"$corpus"/}
  ln -s "$file" "$links/${rel//\//__}"
done < <(find "$corpus" -type f \( -iname '*.dxf' -o -iname '*.svg' \) -print0)
count=$(find "$links" -type l | wc -l)
workers=$(nproc)

display=()
if [ -z "${DISPLAY:-}" ]; then display=(xvfb-run -a -s "-screen 0 1600x1200x24"); fi

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for mode in default whole; do
  flag=()
  [ "$mode" = whole ] && flag=(--whole)
  cli=$(for _ in $(seq "$runs"); do
    rm -rf "$work/out" && mkdir "$work/out"
    start=$(date +%s.%N)
    "$bin/pvconv-cli" convert "${flag[@]}" -j "$workers" -o "$work/out" "$links" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
  done | median)
  : >"$work/gui.txt"
  for _ in $(seq "$runs"); do
    rm -rf "$work/out" && mkdir "$work/out"
    # Started in the scratch folder, where the program's log goes.
    (cd "$work" && "${display[@]}" "$bin/pvconv_gui_batch" "$links" "$work/out" "${flag[@]}") 2>&1 >/dev/null |
      awk '$1 == "seconds" || $1 == "saving" { printf "%s ", $2 } END { print "" }' >>"$work/gui.txt"
  done
  gui=$(awk '{ print $1 }' "$work/gui.txt" | median)
  saving=$(awk '{ print $2 }' "$work/gui.txt" | median)
  echo "  (GUI, $mode mode: Accept All then saved the patterns in $saving s)" >&2
  ratio=$(awk -v g="$gui" -v c="$cli" 'BEGIN { printf "%.3f", g / c }')
  echo "corpus $mode mode, $count drawings, $workers workers: GUI / CLI batch ($gui / $cli s) $ratio"
done
