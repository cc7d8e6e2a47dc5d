#!/usr/bin/env bash
# Records the expected output of recorded dialogues: runs PROGRAM on
# tests/dialogues/NAME.in and writes what it prints to NAME.out, for each
# NAME. What is recorded is what the program does now: read it before
# committing it.
#
# Usage: tests/record_dialogue.sh PROGRAM NAME...
set -euo pipefail
program=$1
shift
dir="$(dirname "$0")/dialogues"
for name in "$@"; do
  "$program" <"$dir/$name.in" >"$dir/$name.out"
done
