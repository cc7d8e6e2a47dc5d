#!/usr/bin/env bash
# Measures the program against the cost of its own I/O and prints the
# figures with their ratios: times from hyperfine, instruction counts (which
# repeat exactly on a noisy machine) from valgrind's callgrind. Needs
# hyperfine, valgrind, GNU time (/usr/bin/time), sha256sum and python3,
# besides the build tools and Google Benchmark (libbenchmark-dev).
#
# Usage: bench/run.sh            (from the repository root; about two minutes)
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
bin=build/bench
program=$bin/heat_exchander_airflow_pressure_drop
work=$bin/work
mkdir -p "$work"

# Times a command against its baseline with hyperfine (OPTIONs are passed
# on) and prints both medians, the command's rate in tests per second when
# TESTS (the number of tests one run of it does) is not 0, and their ratio.
# Usage: compare TESTS NAME COMMAND BASELINE_NAME BASELINE_COMMAND [OPTION...]
compare() {
  local json="$work/$2.json"
  hyperfine "${@:6}" --export-json "$json" -n "$2" "$3" -n "$4" "$5" >/dev/null
  python3 - "$json" "$1" "$2" "$4" <<'PY'
import json, sys
path, tests, name, baseline = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
median = {x["command"]: x["median"] for x in json.load(open(path))["results"]}
a, b = median[name], median[baseline]
rate = f"  {tests / a:9.0f} tests/s" if tests else ""
print(f"{name:22} {a * 1000:8.2f} ms{rate}")
print(f"{baseline:22} {b * 1000:8.2f} ms")
print(f"ratio {a / b:.2f}")
PY
}

echo "== evaluation (Google Benchmark)"
$bin/bench/evaluation_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=json --benchmark_out="$work/evaluation.json" >/dev/null
python3 - "$work/evaluation.json" <<'PY'
import json, sys
runs = {b["run_name"]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("aggregate_name") == "median"}
bare, library = runs["BM_bare_log_log_arithmetic"], runs["BM_bare_log_log_arithmetic_c_library"]
print(f"{'5 ln + 1 e^, own':32} {bare:6.1f} ns  {'C library':9} {library:6.1f} ns  ratio {bare / library:.2f}")
for name in ("BM_get_pressure_drop_corrected", "BM_get_pressure_drop_uncorrected"):
    print(f"{name[3:]:32} {runs[name]:6.1f} ns  ratio {runs[name] / bare:.2f} (goal <= 1.5)")
for name in ("BM_log", "BM_exp"):
    own, c = runs[name], runs[name + "_c_library"]
    print(f"{name[3:] + ' alone, own':32} {own:6.1f} ns  {'C library':9} {c:6.1f} ns  ratio {own / c:.2f}")
PY

echo "== whole program: 10,000 complete tests over every side"
$bin/bench/make_script 10000 >"$work/script.txt"
"$program" <"$work/script.txt" >"$work/output.txt"
bytes=$(wc -c <"$work/output.txt")
lines=$(wc -l <"$work/script.txt")
echo "script: $lines lines; output: $bytes bytes"
# Output through a pipe, as when the run is piped on to another program.
compare 10000 program "$program < $work/script.txt" \
  io_baseline "$bin/bench/io_baseline $bytes $lines < $work/script.txt" \
  --warmup 3 --runs 30 --output=pipe
echo "goal: ratio <= 1.25"
# Output discarded: the program's own work stands out most.
compare 10000 program_to_null "$program < $work/script.txt" \
  io_baseline_to_null "$bin/bench/io_baseline $bytes $lines < $work/script.txt" \
  --warmup 3 --runs 30 --output=null
# Instructions, which repeat exactly where times do not.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/Collected/ {print $NF}'
}
program_instructions=$(instructions "$program" <"$work/script.txt")
baseline_instructions=$(instructions "$bin/bench/io_baseline" "$bytes" "$lines" <"$work/script.txt")
echo "instructions: program $program_instructions, io_baseline $baseline_instructions," \
  "ratio $(python3 -c "print(f'{$program_instructions / $baseline_instructions:.2f}')") (goal <= 3.8)"

echo "== start-up: quit at the first prompt against printing the banner"
printf 'q\n' >"$work/quit.txt"
compare 0 quit_at_first_prompt "$program < $work/quit.txt" \
  banner_only "$bin/bench/banner_only < $work/quit.txt" --warmup 10 --runs 300
echo "goal: ratio <= 1.15"
quit_instructions=$(instructions "$program" <"$work/quit.txt")
banner_instructions=$(instructions "$bin/bench/banner_only" <"$work/quit.txt")
echo "instructions: program $quit_instructions, banner_only $banner_instructions," \
  "ratio $(python3 -c "print(f'{$quit_instructions / $banner_instructions:.2f}')")"

# True when --check FILE [OPTION...] finds nothing but that this build, from
# changed sources, is one that no commit names (the rows a benchmark run
# appends from a work tree); its output is left in check_output.txt.
passes_check() {
  local status=0
  "$program" --check "$@" >"$work/check_output.txt" || status=$?
  [ $status -eq 0 ] && return 0
  [ $status -eq 1 ] && ! grep '^line ' "$work/check_output.txt" |
    grep -qv 'is a build that no commit names'
}

echo "== test record: time per test against the bare system calls of its row"
# Each test's row is opened, locked, checked, chained to the end of the
# line before it, appended, synced and closed; the baseline makes the same
# calls for as many rows, and the dialogue's reads, writes and flushes, and
# nothing else. The record starts with 0, 10,000 and 100,000 whole,
# chained rows, which the run reads once at start.
# The file is on the build's own disk, where a sync is real.
record_tests=200
$bin/bench/make_script $record_tests --record >"$work/record_script.txt"
rm -f "$work/record.csv"
"$program" --record "$work/record.csv" <"$work/record_script.txt" >"$work/record_output.txt"
record_bytes=$(wc -c <"$work/record_output.txt")
record_lines=$(wc -l <"$work/record_script.txt")
for rows in 0 10000 100000; do
  prefilled="$work/prefilled_$rows.csv"
  $bin/bench/make_record $rows >"$prefilled"
  # The program takes the prefilled record and appends to it: every test
  # of a run in it, chained on from the rows before.
  cp "$prefilled" "$work/record.csv"
  "$program" --record "$work/record.csv" <"$work/record_script.txt" >/dev/null
  appended=$(($(wc -l <"$work/record.csv") - $(wc -l <"$prefilled")))
  if [ "$appended" -ne $record_tests ] || ! passes_check "$work/record.csv"; then
    echo "record of $rows rows: $appended rows appended, or --check found faults" \
      "(see $work/check_output.txt)" >&2
    exit 1
  fi
  compare $record_tests "record_${rows}_rows" \
    "$program --record $work/record.csv < $work/record_script.txt" \
    "baseline_${rows}_rows" \
    "$bin/bench/record_baseline $work/baseline.csv $record_tests $record_bytes $record_lines < $work/record_script.txt" \
    --prepare "cp $prefilled $work/record.csv && cp $prefilled $work/baseline.csv && sync" \
    --output=null --warmup 1 --runs 10
done
echo "goal: ratio <= 1.10 on an empty record; a longer one adds its reading at start (below),"
echo "      and nothing to a test"

echo "== test record: start-up, and a test's instructions, on a record of 100,000 rows"
# The record is read once at start (each earlier row, for the re-tests it
# may be), then only where it grew: start-up grows with the record, a test
# must not.
for rows in 0 100000; do
  cp "$work/prefilled_$rows.csv" "$work/record.csv"
  quit_cost=$(instructions "$program" --record "$work/record.csv" <"$work/quit.txt")
  cp "$work/prefilled_$rows.csv" "$work/record.csv"
  run_cost=$(instructions "$program" --record "$work/record.csv" <"$work/record_script.txt")
  per_test[$rows]=$(((run_cost - quit_cost) / record_tests))
  echo "record of $rows rows: start-up $quit_cost instructions, a test ${per_test[$rows]}"
done
echo "a test's instructions on 100,000 rows against none: ratio" \
  "$(python3 -c "print(f'{${per_test[100000]} / ${per_test[0]}:.3f}')") (goal <= 1.10)"
hyperfine --warmup 2 --runs 10 --export-json "$work/startup.json" \
  --prepare "cp $work/prefilled_100000.csv $work/record.csv" \
  -n startup "$program --record $work/record.csv < $work/quit.txt" >/dev/null
python3 - "$work/startup.json" <<'PY'
import json, sys
median = json.load(open(sys.argv[1]))["results"][0]["median"]
print(f"start-up on 100,000 rows, to the first prompt and quit: {median * 1000:.0f} ms (goal: under 500 ms)")
PY
rm -f "$work/startup.json"
rm -f "$work"/prefilled_*.csv "$work/record.csv" "$work/baseline.csv" "$work/check_output.txt" \
  "$work/record_output.txt"

echo "== --check --keys: a sealed record of 100,000 rows of four benches against sha256sum"
# Nearly every row carries this build's catalogue digest and is judged
# again, besides its format, its chain and its seal being checked against
# the key register: the costliest record of its length.
check_rows=100000
$bin/bench/make_record $check_rows --sealed "$work/keys.csv" >"$work/check.csv"
if ! passes_check "$work/check.csv" --keys "$work/keys.csv"; then
  echo "--check found faults in the benchmark's record (see $work/check_output.txt)" >&2
  exit 1
fi
echo "record: $check_rows rows, $(wc -c <"$work/check.csv") bytes;" \
  "$(grep '^judged again' "$work/check_output.txt" | cut -d';' -f1);" \
  "$(grep '^seals' "$work/check_output.txt")"
compare 0 check_100000_rows "$program --check $work/check.csv --keys $work/keys.csv" \
  sha256sum "sha256sum $work/check.csv" --output=null --warmup 2 --runs 10
echo "goal: ratio <= 1.5"
check_instructions=$(instructions "$program" --check "$work/check.csv" --keys "$work/keys.csv")
sha256sum_instructions=$(instructions sha256sum "$work/check.csv")
echo "instructions (valgrind runs libgcrypt's SHA-256 without the SHA extensions):" \
  "--check $check_instructions, sha256sum $sha256sum_instructions," \
  "ratio $(python3 -c "print(f'{$check_instructions / $sha256sum_instructions:.2f}')")"

echo "== --report: one unit's page from the same record of 100,000 rows"
# The unit's rows are held to everything, the others read only as far as
# its own need them; the page is written to a file, as a bench writes it.
report_serial=$(sed -n 2p "$work/check.csv" | cut -d, -f10)
hyperfine --warmup 2 --runs 10 --export-json "$work/report.json" \
  -n report "$program --report $work/check.csv --serial $report_serial --keys $work/keys.csv" \
  --output="$work/report.html" >/dev/null
python3 - "$work/report.json" <<'PY'
import json, sys
median = json.load(open(sys.argv[1]))["results"][0]["median"]
print(f"report of one unit: {median * 1000:.0f} ms (goal: under 500 ms)")
PY
rm -f "$work/check.csv" "$work/keys.csv" "$work/check_output.txt" "$work/report.json" \
  "$work/report.html"

# Peak resident memory in kilobytes, from GNU time.
peak_kb() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2}'; }

echo "== peak memory"
echo "quit at first prompt: $(peak_kb "$program" <"$work/quit.txt") KB"
echo "banner only:          $(peak_kb "$bin/bench/banner_only" <"$work/quit.txt") KB"
for megabytes in 1 100; do
  head -c $((megabytes << 20)) /dev/zero | tr '\0' '7' >"$work/line.txt"
  printf '\nq\n' >>"$work/line.txt"
  echo "one line of $megabytes MB:   $(peak_kb "$program" <"$work/line.txt") KB"
done
rm -f "$work/line.txt"
