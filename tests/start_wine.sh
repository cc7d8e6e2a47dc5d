#!/bin/sh
# Starts the Wine that the Windows tests run under, in a configuration
# ("prefix") of their own: PREFIX, created here when it is missing, so that
# the user's ~/.wine is neither needed nor touched and stopping this server
# at the end stops no other Wine program. One persistent server with its
# services serves the whole run, started with no standard streams: a
# service that a test's first Wine program started would otherwise hold
# that test's output open until the server shut down, seconds later. Wine
# sets up the configuration here, without offering to install its .NET
# and HTML engines. Any failure is said in one line, with Wine's reason.
#
# Usage: tests/start_wine.sh PREFIX   (then WINEPREFIX=PREFIX for every Wine command)
set -u
prefix=$1
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
fail() {
  echo "cannot start Wine in $prefix: $1" >&2
  exit 1
}
mkdir -p "$prefix" 2>"$log" || fail "$(grep . "$log" | tail -n 1)"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
command -v wineserver >/dev/null || fail "no wineserver (Debian packages wine wine64)"
# A server still running in the prefix (a run stopped before its end, or
# one started by hand) makes this fail without a word: say what to do.
wineserver -p </dev/null >"$log" 2>&1 || {
  status=$?
  grep -q . "$log" || echo "wineserver -p ended with status $status; if a server of an" \
    "earlier run is still running, WINEPREFIX=$prefix wineserver -k stops it" >"$log"
  fail "$(grep . "$log" | tail -n 1)"
}
wineboot --init </dev/null >"$log" 2>&1 || fail "$(grep . "$log" | tail -n 1)"
