#!/usr/bin/env bash
# Times whole conversions of generated drawings (pvconv-cli convert, median of 5 runs)
# against reading the same files with the reader's own line reader and nothing else, and
# against two other DXF readers; times an SVG drawing's conversion against a bare streaming
# parse of it with libxml2 and takes its peak memory; times the whole-drawing mode (convert
# --whole) against the default conversion; converts the real-drawing corpus with --whole and
# measures how much of each drawing the patterns stitch (../shared/tools/coverage.py); prints each figure next to
# its target; last, the same conversions as a user runs them, wall time against a bare line
# scan (bench/user_view.sh); and a batch of the corpus in the GUI against the same batch in
# pvconv-cli.
#
# Usage: bench/run.sh BUILDDIR [--quick]
#   BUILDDIR  a build with -DPVCONV_BENCH=ON (./dev bench passes build-bench)
#   --quick   one run per measurement instead of five, and no 1,000,000-segment drawings
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: bench/run.sh BUILDDIR [--quick]}" && pwd)
quick=${2:-}
bin=$build/bin
runs=5
[ "$quick" = "--quick" ] && runs=1

for tool in pvconv-cli pvconv_make_workloads pvconv_scan_only pvconv_svg_stream_parse pvconv_bare_scan; do
  if [ ! -x "$bin/$tool" ]; then
    echo "bench/run.sh: $bin/$tool is missing (configure with -DPVCONV_BENCH=ON and build)" >&2
    exit 2
  fi
done
python=/usr/bin/python3  # Debian's, where python3-ezdxf installs

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/out"

sizes="10000 100000"
drawings=""
for w in chain scattered dashed gaps arcs; do
  for n in $sizes; do drawings="$drawings $w:$n"; done
done
drawings="$drawings svg:100000"
[ "$quick" = "--quick" ] || drawings="$drawings chain:1000000 svg:1000000"
echo "Generating drawings:$drawings"
# shellcheck disable=SC2086
"$bin/pvconv_make_workloads" "$work" $drawings

# measure RUNS CMD...: "CPU WALL", the medians over RUNS runs of CMD (output discarded) of
# its processor time (user + system, children included) and of its wall time, in seconds.
# The ratios use the processor time: for these single-threaded programs it equals the wall
# time on an idle machine, and stays put while other work shares the machine.
measure() {
  local n=$1
  shift
  "$python" - "$n" "$@" <<'EOF_PY'
import resource, statistics, subprocess, sys, time
runs = int(sys.argv[1])
cmd = sys.argv[2:]
cpu, wall = [], []
def used():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime
for _ in range(runs):
    before = used()
    start = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall.append(time.perf_counter() - start)
    cpu.append(used() - before)
print(f"{statistics.median(cpu):.6f} {statistics.median(wall):.6f}")
EOF_PY
}

convert() { echo "$bin/pvconv-cli" convert -o "$work/out" "$1"; }
convert_whole() { echo "$bin/pvconv-cli" convert --whole -o "$work/out" "$1"; }

# verdict RATIO OP LIMIT: "ok" or "MISSED".
verdict() {
  awk -v r="$1" -v op="$2" -v l="$3" 'BEGIN {
    ok = (op == "<=") ? (r <= l) : (op == ">=") ? (r >= l) : (r < l); print ok ? "ok" : "MISSED" }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }

declare -A convert_time scan_time
failures=0
report() {  # what measured op limit
  local v
  v=$(verdict "$2" "$3" "$4")
  [ "$v" = ok ] || failures=$((failures + 1))
  printf "  %-60s %8s   target %s %-5s %s\n" "$1" "$2" "$3" "$4" "$v"
}
cpu_of() { echo "${1%% *}"; }
wall_of() { echo "${1##* }"; }

echo
echo "Conversion (pvconv-cli convert) and scan-only, medians of $runs runs, processor / wall ms"
printf "  %-10s %9s %20s %20s\n" workload segments "convert" "scan-only"
for w in chain scattered dashed gaps arcs; do
  for n in $sizes; do
    f="$work/${w}_$n.dxf"
    # shellcheck disable=SC2046
    c=$(measure "$runs" $(convert "$f"))
    s=$(measure "$runs" "$bin/pvconv_scan_only" "$f")
    convert_time[$w:$n]=$(cpu_of "$c")
    scan_time[$w:$n]=$(cpu_of "$s")
    printf "  %-10s %9s %9s / %8s %9s / %8s\n" "$w" "$n" "$(ms "$(cpu_of "$c")")" "$(ms "$(wall_of "$c")")" \
      "$(ms "$(cpu_of "$s")")" "$(ms "$(wall_of "$s")")"
  done
done

echo
echo "Targets (ratios of processor time)"
for w in chain scattered dashed gaps arcs; do
  # Arcs compute every point with cos and sin (bit for bit as they are) and write far more
  # points per line read: their target is 5 x the scan, the others 3 x.
  limit=3
  [ "$w" = arcs ] && limit=5
  report "$w 100,000: convert / scan-only" "$(ratio "${convert_time[$w:100000]}" "${scan_time[$w:100000]}")" "<=" "$limit"
done
for w in chain scattered dashed gaps arcs; do
  report "$w 10,000 -> 100,000: growth of convert time" "$(ratio "${convert_time[$w:100000]}" "${convert_time[$w:10000]}")" "<=" 15
done

echo
echo "Whole-drawing mode (convert --whole) against the default conversion, processor ms"
for w in chain scattered dashed gaps arcs; do
  f="$work/${w}_100000.dxf"
  # shellcheck disable=SC2046
  c=$(cpu_of "$(measure "$runs" $(convert_whole "$f"))")
  d=${convert_time[$w:100000]}
  report "$w 100,000: whole / default ($(ms "$c") / $(ms "$d") ms)" "$(ratio "$c" "$d")" "<=" 2
done
if [ "$quick" != "--quick" ]; then
  f="$work/chain_1000000.dxf"
  # shellcheck disable=SC2046
  rss=$(/usr/bin/time -f "%M" $(convert_whole "$f") 2>&1 >/dev/null | tail -n 1)
  report "chain 1,000,000: peak memory of convert --whole (MB)" "$(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }')" "<" 150
fi

echo
echo "SVG drawings (always whole) against a bare streaming parse with libxml2, processor ms"
f="$work/svg_100000.svg"
# shellcheck disable=SC2046
c=$(cpu_of "$(measure "$runs" $(convert "$f"))")
s=$(cpu_of "$(measure "$runs" "$bin/pvconv_svg_stream_parse" "$f")")
report "svg 100,000 segments: convert / stream parse ($(ms "$c") / $(ms "$s") ms)" "$(ratio "$c" "$s")" "<=" 3
if [ "$quick" != "--quick" ]; then
  f="$work/svg_1000000.svg"
  # shellcheck disable=SC2046
  rss=$(/usr/bin/time -f "%M" $(convert "$f") 2>&1 >/dev/null | tail -n 1)
  report "svg 1,000,000 segments: peak memory of convert (MB)" "$(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }')" "<" 150
fi

# The corpus in whole mode: every folder converted into the same folder below $work/corpus,
# where coverage.py looks for each drawing's pattern.
corpus=$here/../../shared/corpus/dxf
if [ -d "$corpus" ] && "$python" -c "import ezdxf, numpy, scipy" 2>/dev/null; then
  echo
  echo "Corpus in whole mode (coverage.py --batch)"
  while IFS= read -r -d '' dir; do
    rel=${dir#"$corpus"}
    mkdir -p "$work/corpus$rel"
    "$bin/pvconv-cli" convert --whole -o "$work/corpus$rel" "$dir" >/dev/null 2>&1 || true
  done < <(find "$corpus" -type d -print0)
  "$python" "$here/../../shared/tools/coverage.py" --batch "$corpus" "$work/corpus" >"$work/coverage.jsonl" \
    2>"$work/coverage.log"
  summary=$(tail -n 1 "$work/coverage.jsonl")
  echo "  $summary"
  # The drawings that stay short, with their figures.
  "$python" - "$work/coverage.jsonl" <<'EOF_PY'
import json, sys
for line in open(sys.argv[1]):
    if not line.startswith("{"):
        continue
    r = json.loads(line)
    if r.get("error") is None and not (r.get("coverage", 0) >= 0.99 and r.get("precision", 0) >= 0.99):
        print("    short: %s coverage %s precision %s%s" % (r["rel"], r.get("coverage"), r.get("precision"),
              " (no pattern)" if r.get("nopattern") else ""))
EOF_PY
  share=$(echo "$summary" | awk '{ split($2, a, "/"); printf "%.3f", a[1] / a[2] }')
  report "corpus: share of drawings complete in whole mode" "$share" ">=" 0.95
else
  echo "  corpus: ../shared/corpus/dxf or python3-ezdxf/numpy/scipy missing, skipped"
  failures=$((failures + 1))
fi

if [ "$quick" != "--quick" ]; then
  f="$work/chain_1000000.dxf"
  # shellcheck disable=SC2046
  c=$(cpu_of "$(measure "$runs" $(convert "$f"))")
  s=$(cpu_of "$(measure "$runs" "$bin/pvconv_scan_only" "$f")")
  report "chain 1,000,000: convert / scan-only ($(ms "$c") / $(ms "$s") ms)" "$(ratio "$c" "$s")" "<=" 3
  # shellcheck disable=SC2046
  rss=$(/usr/bin/time -f "%M" $(convert "$f") 2>&1 >/dev/null | tail -n 1)
  report "chain 1,000,000: peak memory of convert (MB)" "$(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }')" "<" 150
fi

f="$work/chain_100000.dxf"
c=${convert_time[chain:100000]}
if "$python" -c "import ezdxf" 2>/dev/null; then
  # ezdxf takes seconds per run: three runs.
  e=$(cpu_of "$(measure 3 "$python" "$here/ezdxf_read.py" "$f")")
  report "chain 100,000: ours / ezdxf reading ($(ms "$c") / $(ms "$e") ms)" "$(ratio "$c" "$e")" "<=" 0.1
else
  echo "  ezdxf: python3-ezdxf is not installed, skipped"
  failures=$((failures + 1))
fi
if [ -x "$bin/pvconv_dxflib_parse" ]; then
  for w in chain scattered dashed gaps arcs; do
    f="$work/${w}_100000.dxf"
    d=$(cpu_of "$(measure "$runs" "$bin/pvconv_dxflib_parse" "$f")")
    c=${convert_time[$w:100000]}
    report "$w 100,000: ours / dxflib parsing ($(ms "$c") / $(ms "$d") ms)" "$(ratio "$c" "$d")" "<=" 1.0
  done
else
  echo "  dxflib: libdxflib-dev was not found at configure time, skipped"
  failures=$((failures + 1))
fi

if [ -x "$bin/pvconv_preview_bench" ]; then
  # The toolkit needs a display: a virtual one when there is none.
  display=()
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then display=(xvfb-run -a -s "-screen 0 1024x768x24"); fi
  "${display[@]}" "$bin/pvconv_preview_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json --benchmark_out="$work/preview.json" >/dev/null 2>&1 || true
  p=$("$python" - "$work/preview.json" <<'EOF_PY' 2>/dev/null || true
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = [r for r in runs if r.get("aggregate_name") == "median"][0]
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[median["time_unit"]]
print(f"{median['real_time'] * scale:.1f}")
EOF_PY
)
  if [ -n "$p" ]; then
    report "preview: 100,000-point path into 800 x 600 bitmap (ms)" "$p" "<=" 30
  else
    echo "  preview: pvconv_preview_bench did not run (no display?)"
    failures=$((failures + 1))
  fi
else
  echo "  preview: not built (the GUI is off in this build)"
  failures=$((failures + 1))
fi

echo
userview=0
"$here/user_view.sh" "$bin" "$work/user" $quick || userview=$?
failures=$((failures + userview))
echo "A batch in the GUI against the command-line tool, wall time, medians of 3 runs"
while IFS= read -r line; do
  report "${line% *}" "${line##* }" "<=" 1.5
done < <("$here/gui_batch.sh" "$build" "$here/../../shared/corpus/dxf" 3)

echo
if [ "$failures" -eq 0 ]; then
  echo "Every target met."
else
  echo "$failures target(s) missed."
fi
