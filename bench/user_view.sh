#!/usr/bin/env bash
# Times conversions as a user runs them: whole pvconv-cli processes (start, reading,
# conversion, writing the pattern), wall time, medians of 3 runs, against a bare line scan of
# the same file (fgets, bench/bare_scan.c); the whole-drawing mode against the default one;
# an SVG drawing against a bare streaming parse of it (bench/svg_stream_parse.cpp); and the
# peak memory of the whole-drawing mode on 1,000,000 segments. Prints each figure next to its
# goal; the exit status is the number of goals missed.
#
# Usage: bench/user_view.sh BINDIR WORKDIR [--quick]
#   BINDIR   holds pvconv-cli, pvconv_make_workloads, pvconv_bare_scan and
#            pvconv_svg_stream_parse
#   WORKDIR  where the drawings are generated (kept when they are there already) and the
#            patterns written
#   --quick  no 1,000,000-segment drawings
set -euo pipefail

bin=$(cd "${1:?usage: bench/user_view.sh BINDIR WORKDIR [--quick]}" && pwd)
work=${2:?usage: bench/user_view.sh BINDIR WORKDIR [--quick]}
quick=${3:-}
runs=3
mkdir -p "$work/out"
work=$(cd "$work" && pwd)

workloads="chain scattered dashed gaps arcs"
drawings=""
for w in $workloads; do drawings="$drawings $w:100000"; done
[ "$quick" = "--quick" ] || drawings="$drawings chain:1000000 arcs:1000000"
missing=""
drawings="$drawings svg:100000"
for d in $drawings; do
  ext=dxf
  [ "${d%%:*}" = svg ] && ext=svg
  [ -f "$work/${d%%:*}_${d##*:}.$ext" ] || missing="$missing $d"
done
# shellcheck disable=SC2086
[ -z "$missing" ] || "$bin/pvconv_make_workloads" "$work" $missing >/dev/null

# wall RUNS CMD...: the median wall time of RUNS runs of CMD in seconds, output discarded.
wall() {
  local n=$1 times=()
  shift
  for ((i = 0; i < n; i++)); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v l="$2" 'BEGIN { print (r <= l) ? "ok" : "MISSED" }'; }

missed=0
echo "As a user runs it: wall ms, medians of $runs runs (100,000 segments)"
printf "  %-10s %9s %9s %7s %6s %9s %7s %6s\n" workload "scan" "default" "x scan" "goal" "whole" "x def" "goal"
for w in $workloads; do
  f="$work/${w}_100000.dxf"
  s=$(wall "$runs" "$bin/pvconv_bare_scan" "$f")
  d=$(wall "$runs" "$bin/pvconv-cli" convert -o "$work/out" "$f")
  h=$(wall "$runs" "$bin/pvconv-cli" convert --whole -o "$work/out" "$f")
  goal=3
  [ "$w" = arcs ] && goal=5
  rd=$(ratio "$d" "$s")
  rh=$(ratio "$h" "$d")
  vd=$(verdict "$rd" "$goal")
  vh=$(verdict "$rh" 2)
  [ "$vd" = ok ] || missed=$((missed + 1))
  [ "$vh" = ok ] || missed=$((missed + 1))
  printf "  %-10s %9s %9s %7s %6s %9s %7s %6s\n" "$w" "$(ms "$s")" "$(ms "$d")" "$rd" "<=$goal $vd" \
    "$(ms "$h")" "$rh" "<=2 $vh"
done
f="$work/svg_100000.svg"
s=$(wall "$runs" "$bin/pvconv_svg_stream_parse" "$f")
c=$(wall "$runs" "$bin/pvconv-cli" convert -o "$work/out" "$f")
r=$(ratio "$c" "$s")
v=$(verdict "$r" 3)
[ "$v" = ok ] || missed=$((missed + 1))
printf "  %-10s %9s %9s %7s %6s   (the SVG against a bare streaming parse)\n" svg "$(ms "$s")" "$(ms "$c")" "$r" "<=3 $v"
if [ "$quick" != "--quick" ]; then
  for w in chain arcs; do
    f="$work/${w}_1000000.dxf"
    kb=$(/usr/bin/time -f "%M" "$bin/pvconv-cli" convert --whole -o "$work/out" "$f" 2>&1 >/dev/null | tail -n 1)
    mb=$(awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }')
    v=$(awk -v m="$mb" 'BEGIN { print (m < 150) ? "ok" : "MISSED" }')
    [ "$v" = ok ] || missed=$((missed + 1))
    printf "  %-52s %7s MB   goal < 150 %s\n" "$w 1,000,000: peak memory of convert --whole" "$mb" "$v"
  done
  # The default mode keeps every point of a drawing's paths, so it has no goal here; the
  # figure shows what a drawing of a million arcs (36 million points) asks of a user's machine.
  kb=$(/usr/bin/time -f "%M" "$bin/pvconv-cli" convert -o "$work/out" "$work/arcs_1000000.dxf" 2>&1 >/dev/null | tail -n 1)
  printf "  %-52s %7s MB\n" "arcs 1,000,000: peak memory of convert" "$(awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }')"
fi
exit "$missed"
