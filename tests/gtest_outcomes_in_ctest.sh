#!/usr/bin/env bash
# Registers the cases of tests/gtest_outcomes.cpp through
# cmake/VantrelTests.cmake, as the project registers its own, in a CMake
# project of their own in a temporary folder (two of them fail on
# purpose), runs them with ctest and checks what ctest shows for each:
# a passing case passed, a skipped one skipped, a failing one failed,
# also when its own output holds the lines of a skip, whatever GoogleTest
# settings the environment holds.
#
# Usage: gtest_outcomes_in_ctest.sh SOURCE_DIR CMAKE CTEST GTEST_OUTCOMES [EMULATOR]
# (EMULATOR: what runs a cross build's GTEST_OUTCOMES, wine for the .exe)
set -euo pipefail
source_dir=$1
cmake=$2
ctest=$3
outcomes=$4
emulator=${5:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/gtest_outcomes_in_ctest.XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir "$work/project"
cat >"$work/project/CMakeLists.txt" <<END
cmake_minimum_required(VERSION 3.25)
project(gtest_outcomes LANGUAGES NONE)
include([==[$source_dir/cmake/VantrelTests.cmake]==])
enable_testing()
add_executable(gtest_outcomes IMPORTED)
set_target_properties(gtest_outcomes PROPERTIES IMPORTED_LOCATION [==[$outcomes]==])
set(CMAKE_CROSSCOMPILING_EMULATOR [==[$emulator]==])
vantrel_add_gtest(gtest_outcomes TIMEOUT 60)
END
"$cmake" -S "$work/project" -B "$work/build" -G Ninja >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; exit 1; }
# Run as a developer may have set GoogleTest to colour and shorten its
# output, which the registered flags must override. The failing cases fail
# the run: its status says nothing here.
shown=$(GTEST_COLOR=yes GTEST_BRIEF=1 "$ctest" --test-dir "$work/build" 2>&1 || true)
echo "$shown"

expected=(
  "Outcome.Passes Passed"
  "Outcome.IsSkipped Skipped"
  "Outcome.Fails Failed"
  "Outcome.PrintsTheLinesOfASkipAndFails Failed"
)
status=0
for entry in "${expected[@]}"; do
  read -r name outcome <<<"$entry"
  if ! grep -Eq "Test +#[0-9]+: $name \.+ *(\*\*\*)?$outcome +[0-9]" <<<"$shown"; then
    echo "ctest did not show $name as $outcome"; status=1
  fi
done
exit $status
