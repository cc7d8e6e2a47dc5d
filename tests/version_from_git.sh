#!/usr/bin/env bash
# Builds the program in a temporary clone of HEAD (the developer's own tree
# is never touched), clean and after each kind of change to the program's
# files, and checks the VERSION that each build prints: the clean checkout
# names its commit and nothing more; a changed source, a changed
# CMakeLists.txt and an untracked header each name the commit as dirty,
# with a digest of its own; and the clean files outside git name the
# digest of the unchanged files, which no change may give again. VERSION
# is written again at every build, so one build folder, rebuilt after each
# change, serves every case.
#
# Usage: version_from_git.sh SOURCE_DIR CXX
set -euo pipefail
source_dir=$1
compiler=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/version_from_git.XXXXXX")
trap 'rm -rf "$work"' EXIT
clone=$work/clone
commit=$(git -C "$source_dir" rev-parse HEAD)
git clone --quiet --no-checkout "$source_dir" "$clone"
git -C "$clone" checkout --quiet --detach "$commit"

# A step whose output shows only when it fails, and ends the test.
run_logged() {
  "$@" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
}
# VERSION does not depend on the build type: the quickest build serves.
run_logged cmake -S "$clone" -B "$work/build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_BUILD_TYPE=Debug -DVANTREL_TESTS=OFF

# The changes, each made to the clean clone in the clone's folder.
unchanged() { :; }
change_source() { printf '// One more line.\n' >>vantrel/verdict.cpp; }
change_cmakelists() { printf '# One more line.\n' >>CMakeLists.txt; }
add_untracked_header() { printf '// Not yet added to git.\n' >vantrel/x.h; }
leave_git() { mv .git "$work/git"; }

# The clean clone again, after any change.
restore() {
  if [[ -d $work/git ]]; then mv "$work/git" "$clone/.git"; fi
  git -C "$clone" checkout --quiet -- .
  git -C "$clone" clean --quiet --force
}

# Each case: its change, and what VERSION must name after the "+": the
# commit, the commit as dirty with a digest, or a digest of sources.
cases=(
  "unchanged commit"
  "change_source dirty"
  "change_cmakelists dirty"
  "add_untracked_header dirty"
  "leave_git sources"
)

status=0
clean_build=""
digests=()
for entry in "${cases[@]}"; do
  read -r change kind <<<"$entry"
  (cd "$clone" && "$change")
  run_logged cmake --build "$work/build" --target heat_exchander_airflow_pressure_drop
  line=$("$work/build/heat_exchander_airflow_pressure_drop" --version | head -n1)
  restore
  echo "$change: $line"
  if [[ ! $line =~ ^heat_exchander_airflow_pressure_drop\ [0-9]+\.[0-9]+\.[0-9]+\+([^ ]+)\ linux-x86_64$ ]]; then
    echo "  not a VERSION line"; status=1; continue
  fi
  build=${BASH_REMATCH[1]}
  case $kind in
    commit)
      # The short commit, however many digits git gives it, and nothing after it.
      if [[ $build =~ ^[0-9a-f]{7,40}$ && $commit == "$build"* ]]; then
        clean_build=$build
      else
        echo "  not the commit $commit alone"; status=1
      fi ;;
    dirty)
      if [[ -n $clean_build && $build =~ ^$clean_build-dirty\.([0-9a-f]{12})$ ]]; then
        digests+=("${BASH_REMATCH[1]} $change")
      else
        echo "  not the commit, dirty, with a digest of 12 digits"; status=1
      fi ;;
    sources)
      if [[ $build =~ ^sources\.([0-9a-f]{12})$ ]]; then
        digests+=("${BASH_REMATCH[1]} $change")
      else
        echo "  not a digest of sources"; status=1
      fi ;;
  esac
done

# No two trees may share a digest: each change is in it, and the unchanged
# files' digest is no change's.
if [[ ${#digests[@]} != $((${#cases[@]} - 1)) ]]; then
  echo "not every changed tree printed a digest"; status=1
fi
shared=$(printf '%s\n' "${digests[@]}" | sort |
  awk '$1 == digest {print "  " name " and " $2 ": " $1} {digest = $1; name = $2}')
if [[ -n $shared ]]; then
  printf 'two trees printed one digest:\n%s\n' "$shared"; status=1
fi
exit $status
