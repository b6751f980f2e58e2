#!/usr/bin/env bash
# The window benchmark under Xvfb: a play frame drawn and shown full screen with 0, 500, 3000 and 10000
# bullets, sprites drawn one by one and batched, then a side-by-side table of the mean frame times.
# Usage: bash bench/run_window_bench.sh [build directory] [more Google Benchmark options]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
shift || true
source "$here/xvfb_session.sh"
cd "$build/bin"
./window_bench --benchmark_min_time=2 --benchmark_out="$session/window_bench.json" "$@"
python3 - "$session/window_bench.json" <<'PY'
import json, sys
rows = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    args = dict(part.split(":") for part in b["name"].split("/")[1:] if ":" in part)
    key = (int(args["kind_run"]), int(args["bullets"]))
    rows.setdefault(key, {})[args["batched"]] = b["real_time"]
budget = 1000 / 60
print("\n| bullets | of a kind in a row | sprites one by one | batched | batched, share of a 16.67 ms frame |")
print("|---|---|---|---|---|")
cell = lambda v: "-" if v is None else f"{v:.2f} ms"
for (run, bullets) in sorted(rows, key=lambda k: (-k[0], k[1])):
    r = rows[(run, bullets)]
    one, batched = r.get("0"), r.get("1")
    share = "-" if batched is None else f"{100 * batched / budget:.0f} %"
    print(f"| {bullets} | {run} | {cell(one)} | {cell(batched)} | {share} |")
PY
