#!/usr/bin/env bash
# Builds the program twice from a source archive of HEAD (no git, as a
# quality engineer would unpack it), the second time with one byte of
# vantrel/vantrel.cpp changed, and checks that the two print different
# VERSIONs, each naming the sources it was built from, and the same
# catalogue digest (the byte is in a comment: only the sources differ).
#
# Usage: version_from_sources.sh SOURCE_DIR CXX
set -euo pipefail
source_dir=$1
compiler=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/version_from_sources.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The VERSION and the digest line of a build from the archive in $1.
build_and_ask() {
  cmake -S "$1" -B "$1/build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" -DVANTREL_TESTS=OFF \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
  cmake --build "$1/build" --target heat_exchander_airflow_pressure_drop \
    >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
  "$1/build/heat_exchander_airflow_pressure_drop" --version
}

mkdir "$work/a" "$work/b"
git -C "$source_dir" archive HEAD | tar -x -C "$work/a"
git -C "$source_dir" archive HEAD | tar -x -C "$work/b"
# The first letter of the file's first comment, from T to t.
sed -i '1s/^\/\/ T/\/\/ t/' "$work/b/vantrel/vantrel.cpp"
if [[ $(cmp -l "$work/a/vantrel/vantrel.cpp" "$work/b/vantrel/vantrel.cpp" | wc -l) != 1 ]]; then
  echo "the copies are not one byte apart"; exit 1
fi

a=$(build_and_ask "$work/a")
b=$(build_and_ask "$work/b")
echo "$a"; echo "$b"
pattern='^heat_exchander_airflow_pressure_drop [0-9]+\.[0-9]+\.[0-9]+\+sources\.[0-9a-f]{12} linux-x86_64$'
status=0
for out in "$a" "$b"; do
  [[ $(head -n1 <<<"$out") =~ $pattern ]] || { echo "not a VERSION of sources: $(head -n1 <<<"$out")"; status=1; }
done
[[ $(head -n1 <<<"$a") != $(head -n1 <<<"$b") ]] || { echo "the same VERSION from different sources"; status=1; }
[[ $(tail -n2 <<<"$a") == $(tail -n2 <<<"$b") ]] || { echo "the catalogue digest changed with a comment"; status=1; }
exit $status
