#!/bin/sh
# Makes sure the Debian packages one kind of work needs are present.
#
#   scripts/install-deps.sh [SET]          install what SET lacks
#   scripts/install-deps.sh --list [SET]   print SET's packages, one a line
#
# SET is build (the two programs: `make run`, `make all`, `make install`),
# test (`make test`), bench (`make bench`), deb (`make deb`) or all (every
# one of them, the default). Each set but build includes build.
# As root it installs what is missing (refreshing the package lists once first);
# as anyone else it prints the one command to run and stops.
set -eu

# What building glyphsmith and glyphsmith-convert takes. The editor links only
# libtinfo; the converter needs libansilove's header to build and loads the
# library itself only to draw a PNG image.
BUILD="cmake ninja-build g++ make libncurses-dev libansilove-dev"

# The tests: GoogleTest, libvterm (the program in a pseudo-terminal), libpng
# (reading back the images to-png draws), clang with its sanitizer runtime
# (the fuzz targets) and clang-format (the formatting check), man-db and
# groff-base (the manual pages render cleanly), chromium and tidy (the web
# page glyphsmith-convert writes, drawn by a real browser and its HTML
# checked), strace (what the build reads, to prove the build set is enough,
# and that a save is flushed before its rename), bash-completion (the
# completion driven as bash runs it), what makes and checks the Debian
# package, and ansilove (the scene's reference renderer, which reads back
# what every writer makes).
TEST="libgtest-dev libvterm-dev libpng-dev clang clang-format libclang-rt-14-dev man-db groff-base chromium tidy strace bash-completion build-essential debhelper dpkg-dev lintian ansilove"

# The benchmarks: Google Benchmark, libvterm and strace for the figures of the
# program on a pseudo-terminal, ansilove to draw beside the converter's figures.
BENCH="libbenchmark-dev libvterm-dev strace ansilove"

# `make deb`: debhelper and dpkg-buildpackage, and build-essential, which
# dpkg-buildpackage asks for on top of debian/control's Build-Depends.
DEB="build-essential debhelper dpkg-dev"

usage() {
  echo "usage: $0 [--list] [build|test|bench|deb|all]" >&2
  exit 2
}

list=no
if [ "${1-}" = "--list" ]; then
  list=yes
  shift
fi
[ $# -le 1 ] || usage
case "${1-all}" in
  build) PACKAGES="$BUILD" ;;
  test) PACKAGES="$BUILD $TEST" ;;
  bench) PACKAGES="$BUILD $BENCH" ;;
  deb) PACKAGES="$BUILD $DEB" ;;
  all) PACKAGES="$BUILD $TEST $BENCH $DEB" ;;
  *) usage ;;
esac
# Each package once, in the order first named.
PACKAGES=$(printf '%s\n' $PACKAGES | awk '!seen[$0]++')

if [ "$list" = yes ]; then
  printf '%s\n' $PACKAGES
  exit 0
fi

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing build packages:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # shellcheck disable=SC2086
  apt-get install -y -qq --no-install-recommends $missing >/dev/null
else
  echo "Glyphsmith needs these Debian packages. Please run:" >&2
  echo "  sudo apt-get install -y$missing" >&2
  exit 1
fi
