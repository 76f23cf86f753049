#!/bin/sh
# Builds the Debian package of both programs from a copy of the source tree,
# the Debian way (debian/ with debhelper, dpkg-buildpackage -us -uc -b).
#
#   scripts/build-deb.sh [OUT_DIR]      OUT_DIR defaults to build/deb
#
# dpkg-buildpackage writes its results beside the tree it builds, so the tree
# is copied into OUT_DIR first and nothing lands outside it. The version is
# the one CMakeLists.txt gives the project; debian/changelog, which the
# Debian tools take it from, is written into the copy from it.
set -eu
cd "$(dirname "$0")/.."
src=$(pwd)
out=${1:-build/deb}

version=$(sed -n 's/^project(glyphsmith VERSION \([0-9][0-9.]*\)[ )].*/\1/p' CMakeLists.txt)
[ -n "$version" ] || {
  echo "build-deb: no version in CMakeLists.txt's project()" >&2
  exit 1
}

mkdir -p "$out"
out=$(cd "$out" && pwd)
tree="$out/glyphsmith-$version"
rm -rf "$tree"
mkdir -p "$tree"
# The tracked and new files where there is a git checkout, else everything
# but the build trees and git's own.
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$src" ls-files -z --cached --others --exclude-standard |
    (cd "$src" && xargs -0 cp --parents -P -t "$tree")
else
  tar -C "$src" --exclude=./build --exclude='./build-*' --exclude=./.git -cf - . |
    tar -C "$tree" -xf -
fi

# The date of the last commit where there is one, so that two builds of the
# same source make the same package.
when=$(git -C "$src" log -1 --format=%cD 2>/dev/null || date -R)
cat >"$tree/debian/changelog" <<CHANGELOG
glyphsmith ($version) unstable; urgency=medium

  * Glyphsmith $version.

 -- Glyphsmith developers <dev@glyphsmith.invalid>  $when
CHANGELOG

(cd "$tree" && dpkg-buildpackage -us -uc -b -J"${JOBS:-auto}") >"$out/build.log" 2>&1 || {
  tail -n 40 "$out/build.log" >&2
  echo "build-deb: dpkg-buildpackage failed; the whole log is $out/build.log" >&2
  exit 1
}
deb=$(ls "$out"/glyphsmith_"$version"_*.deb)
echo "build-deb: $deb"
