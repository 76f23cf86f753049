#!/bin/sh
# Each make target asks for the packages its own work takes, and someone who
# is not root is told the one apt-get line that installs what is missing.
# Here nothing is installed, as a stand-in dpkg-query says, so the line is the
# target's whole set.
#
#   install_deps_test.sh SOURCE_DIR WORK_DIR
set -eu

src=$(cd "$1" && pwd)
work=$2
fail() {
  echo "install_deps_test: FAIL: $*" >&2
  exit 1
}
# The other user may not reach the source or build trees (a clone under
# /root), so the Makefile and the script are run from a copy in /tmp.
rm -rf "$work"
mkdir -p "$work"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/glyphsmith-deps.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
mkdir -p "$scratch/bin" "$scratch/tree/scripts"
cp "$src/Makefile" "$scratch/tree/"
cp "$src/scripts/install-deps.sh" "$scratch/tree/scripts/"
printf '#!/bin/sh\nexit 1\n' >"$scratch/bin/dpkg-query"
chmod -R a+rX "$scratch"
chmod 755 "$scratch/bin/dpkg-query"

as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid 65534 --regid 65534 --clear-groups "$@"
  else
    "$@"
  fi
}

set_of() { sh "$src/scripts/install-deps.sh" --list "$1" | paste -sd ' '; }
build=$(set_of build)
case " $build " in *" chromium "* | *" libgtest-dev "*) fail "the build set holds test packages: $build" ;; esac

for case in run:build all:build install:build test:test bench:bench deb:deb; do
  target=${case%%:*}
  wanted=$(set_of "${case#*:}")
  status=0
  as_user env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL PATH="$scratch/bin:$PATH" \
    make --no-print-directory -C "$scratch/tree" "$target" </dev/null >"$work/out" 2>&1 || status=$?
  [ "$status" -ne 0 ] || fail "make $target went on with every package missing"
  lines=$(grep -c 'apt-get install' "$work/out" || true)
  [ "$lines" -eq 1 ] || { cat "$work/out" >&2; fail "make $target printed $lines apt-get lines"; }
  got=$(sed -n 's/^ *sudo apt-get install -y //p' "$work/out")
  [ "$got" = "$wanted" ] || fail "make $target asks for \"$got\", not its set \"$wanted\""
done
echo "install_deps_test: OK"
