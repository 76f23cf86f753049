#!/bin/sh
# Makes sure the Debian packages the build needs are present.
# As root it installs what is missing (refreshing the package lists once first);
# as anyone else it prints the one command to run and stops.
set -eu

PACKAGES="cmake ninja-build g++ make libgtest-dev libbenchmark-dev libvterm-dev libncurses-dev clang clang-format libclang-rt-14-dev libansilove-dev libpng-dev man-db groff-base strace"
# Only the tests use these: a real browser draws the web page glyphsmith-convert
# writes, and tidy checks its HTML.
PACKAGES="$PACKAGES chromium tidy"
# The scene's reference renderer, which reads back what every writer makes.
PACKAGES="$PACKAGES ansilove"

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
