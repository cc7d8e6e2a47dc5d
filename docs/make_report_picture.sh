#!/usr/bin/env bash
# Draws docs/report_page.png, the README's picture of a unit's test report:
# a bench of its own in a temporary folder, a scripted session of one unit
# of two sides (the Bleed Air Side failed, was repaired and passed its
# re-test), the unit's report, printed on A4 by Chromium, and its first
# page as a PNG. Run it with a build of a commit (a build from changed
# sources names itself in every row, and its rows are then in doubt).
#
# Usage: docs/make_report_picture.sh PROGRAM   (from the repository root;
#        needs chromium and pdftoppm)
set -euo pipefail
program=$(realpath "$1")
out=$(realpath docs)/report_page.png
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat >bench-3.toml <<'TOML'
bench = 'BENCH-3'
record = 'bench-3.csv'
key = 'bench-3.key'

[[operator]]
id = 'js'
name = 'J. Smith'

[[instrument]]
id = 'FM-12'
measures = 'airflow'
unit = 'LB/MIN'
range = [0, 600]
serial_number = 'F12-0042'
certificate = 'CAL-2026-0117'
calibration_due = 2099-03-31

[[instrument]]
id = 'PG-7'
measures = 'static_inlet_pressure'
unit = 'KPA'
range = [0, 2.5]
serial_number = 'P7-11'
certificate = 'CAL-2026-0200'
calibration_due = 2099-01-04

[[instrument]]
id = 'PG-8'
measures = 'static_inlet_pressure'
unit = 'PSIG'
range = [0, 30]
serial_number = 'P8-12'
certificate = 'CAL-2026-0201'
calibration_due = 2099-06-30

[[instrument]]
id = 'BA-2'
measures = 'barometric_pressure'
unit = 'MBAR'
range = [800, 1100]
serial_number = 'B2-1'
certificate = 'CAL-2026-0301'
calibration_due = 2099-06-30

[[instrument]]
id = 'TT-3'
measures = 'air_temperature'
unit = 'C'
range = [-10, 60]
serial_number = 'T3-9'
certificate = 'CAL-2026-0302'
calibration_due = 2099-12-01
TOML
"$program" --bench bench-3.toml --new-bench-key >/dev/null
# RH-301, 182820-1: Cooling Air Side PASSED; Bleed Air Side FAILED, then
# passed its re-test after a repair.
printf '%s\n' js 1 1 WO-3113 RH-301 1 100 1.05 1003 22 \
  n 2 50 3.5 1003 22 \
  n 2 'leak at the flange repaired' 50 0.5 1003 22 q |
  "$program" --bench bench-3.toml >/dev/null
"$program" --report bench-3.csv --serial RH-301 >report.html
sed 's|</head>|<style>@page { size: A4 }</style></head>|' report.html >a4.html
chromium --headless --no-sandbox --disable-gpu --no-pdf-header-footer \
  --user-data-dir="$work/profile" --print-to-pdf="$work/report.pdf" "file://$work/a4.html" \
  2>/dev/null
pdftoppm -png -r 60 -f 1 -l 1 -singlefile report.pdf page
cp page.png "$out"
echo "$out"
