#!/usr/bin/env bash
# Records the expected output of recorded dialogues: runs PROGRAM on
# tests/dialogues/NAME.in and writes what it prints to NAME.out, for each
# NAME. A dialogue with NAME.args runs with those arguments, one per line,
# "@RECORD@" standing for a test record file that the run starts without;
# its path shows as "@RECORD@" in NAME.out, with the chain that a
# recorded line names as "@CHAIN@" and the time of an earlier test as
# "@TIME@", and what the file holds afterwards goes to NAME.record, with the
# times, station, computer, program version, platform, catalogue digest,
# seal and chain of every row as "@TIME@", "@STATION@", "@COMPUTER@",
# "@VERSION@", "@PLATFORM@", "@DIGEST@", "@KEY_ID@", "@DAY@", "@SEAL@" and
# "@CHAIN@" (the tests hold those by what they stand for). What is recorded is what the program
# does now: read it before committing it.
#
# Usage: tests/record_dialogue.sh PROGRAM NAME...
set -euo pipefail
program=$1
shift
dir="$(dirname "$0")/dialogues"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in "$@"; do
  if [[ ! -f "$dir/$name.args" ]]; then
    "$program" <"$dir/$name.in" >"$dir/$name.out"
    continue
  fi
  record="$work/record.csv"
  rm -f "$record"
  arguments=()
  while IFS= read -r argument || [[ -n "$argument" ]]; do
    arguments+=("${argument//@RECORD@/$record}")
  done <"$dir/$name.args"
  # The row's chain that the recorded line names, and the time of an
  # earlier test that a re-test names, differ from run to run.
  "$program" "${arguments[@]}" <"$dir/$name.in" |
    sed -E "s|$record|@RECORD@|g; s/\(chain_sha256 [0-9a-f]{8}\)/(chain_sha256 @CHAIN@)/g;
            s/was tested before: ([A-Z]+) at [^,]+, line/was tested before: \\1 at @TIME@, line/" \
      >"$dir/$name.out"
  if [[ -f "$record" ]]; then
    # Every row after the header: its times, station and computer, and its
    # version, platform, digest, seal and chain.
    sed -E '1!{s/^[^,]*,[^,]*,[^,]*,[^,]*,/@TIME@,@TIME@,@STATION@,@COMPUTER@,/;
               s/,[^,]*,[^,]*,[0-9a-f]{64},[0-9a-f]{16},[0-9-]{10},[0-9a-f]{64},[0-9a-f]{64}\r$/,@VERSION@,@PLATFORM@,@DIGEST@,@KEY_ID@,@DAY@,@SEAL@,@CHAIN@\r/;
               s/,[^,]*,[^,]*,[0-9a-f]{64},,,,[0-9a-f]{64}\r$/,@VERSION@,@PLATFORM@,@DIGEST@,,,,@CHAIN@\r/}' \
      "$record" >"$dir/$name.record"
  fi
done
