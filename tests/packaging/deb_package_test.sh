#!/bin/sh
# `make deb`'s package: built by scripts/build-deb.sh, checked by lintian, its
# control fields read, then unpacked into a scratch root and run from there.
#
#   deb_package_test.sh SOURCE_DIR WORK_DIR
set -eu

src=$(cd "$1" && pwd)
work=$2
fail() {
  echo "deb_package_test: FAIL: $*" >&2
  exit 1
}
for tool in dpkg-buildpackage dpkg-deb lintian; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is needed (Debian: dpkg-dev, lintian)"
done
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

# `make deb` installs the deb set and nothing more, so that set must satisfy
# what dpkg-buildpackage checks first: debian/control's Build-Depends and
# the build-essential set Debian adds to them. Checked against a package
# database that holds the deb set alone, as this machine has every set.
mkdir -p "$work/dpkg"
for p in $(sh "$src/scripts/install-deps.sh" --list deb); do
  dpkg-query -s "$p" || fail "$p, of the deb set, is not installed"
  echo
done >"$work/dpkg/status"
(cd "$src" && dpkg-checkbuilddeps --admindir="$work/dpkg") >"$work/checkbuilddeps" 2>&1 || {
  cat "$work/checkbuilddeps" >&2
  fail "the deb set is not what dpkg-buildpackage asks for"
}

sh "$src/scripts/build-deb.sh" "$work/deb" >/dev/null
version=$(sed -n 's/^project(glyphsmith VERSION \([0-9][0-9.]*\)[ )].*/\1/p' "$src/CMakeLists.txt")
deb=$(ls "$work"/deb/glyphsmith_"$version"_*.deb 2>/dev/null) ||
  fail "no glyphsmith_${version}_ARCH.deb for the project's version $version"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = glyphsmith ] || fail "the package is named $(field Package)"
[ "$(field Version)" = "$version" ] || fail "the package's version is $(field Version), not $version"
# dpkg-shlibdeps computed these from what the programs link; libansilove is
# loaded only by to-png, so it is only recommended.
depends=$(field Depends)
for library in libc6 libtinfo6; do
  echo "$depends" | grep -q "\\b$library\\b" || fail "Depends ($depends) lacks $library"
done
echo "$depends" | grep -q ansilove && fail "Depends ($depends) names libansilove"
[ "$(field Recommends)" = libansilove1 ] || fail "Recommends is \"$(field Recommends)\""

# lintian's errors fail; its warnings and notes are shown.
lintian --fail-on error "$deb" >"$work/lintian" 2>&1 || {
  cat "$work/lintian" >&2
  fail "lintian reports errors"
}

root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/glyphsmith usr/bin/glyphsmith-convert \
  usr/share/man/man1/glyphsmith.1.gz usr/share/man/man1/glyphsmith-convert.1.gz \
  usr/share/doc/glyphsmith/GLYPHSMT.TXT usr/share/doc/glyphsmith/README.md.gz \
  usr/share/doc/glyphsmith/copyright \
  usr/share/bash-completion/completions/glyphsmith-convert; do
  [ -f "$root/$f" ] || fail "the package has no /$f"
done
cmp -s "$root/usr/share/doc/glyphsmith/GLYPHSMT.TXT" "$src/doc/GLYPHSMT.TXT" ||
  fail "the packaged GLYPHSMT.TXT is not doc/GLYPHSMT.TXT"
gzip -dc "$root/usr/share/man/man1/glyphsmith.1.gz" |
  grep -qx '\.I /usr/share/doc/glyphsmith/GLYPHSMT.TXT' ||
  fail "the packaged glyphsmith(1) does not name /usr/share/doc/glyphsmith/GLYPHSMT.TXT"

# Both programs, run from the unpacked root with a home of their own.
export HOME="$work/home" XDG_STATE_HOME="$work/home/state"
mkdir -p "$HOME"
out="$work/out"
timeout 10 "$root/usr/bin/glyphsmith" x </dev/null >"$out" 2>&1 ||
  fail "glyphsmith x exited with status $?"
[ "$(head -n 1 "$out")" = "Glyphsmith v$version" ] ||
  fail "glyphsmith x printed \"$(head -n 1 "$out")\" first"

convert="$root/usr/bin/glyphsmith-convert"
printf '\033[1;33mHi\r\n' >"$work/hi.ans"
timeout 10 "$convert" from-ans "$work/hi.ans" "$work/hi.gsm" </dev/null ||
  fail "glyphsmith-convert from-ans exited with status $?"
[ "$(wc -c <"$work/hi.gsm")" -eq 5766 ] || fail "from-ans wrote no whole picture"
timeout 10 "$convert" show --color=never "$work/hi.gsm" </dev/null >"$out" ||
  fail "glyphsmith-convert show exited with status $?"
[ "$(head -n 1 "$out")" = Hi ] || fail "show printed \"$(head -n 1 "$out")\", not Hi"
# to-png loads the system's libansilove1, as an installed package would.
timeout 20 "$convert" to-png "$work/hi.gsm" "$work/hi.png" </dev/null ||
  fail "glyphsmith-convert to-png exited with status $?"
[ "$(head -c 4 "$work/hi.png" | od -An -tx1 | tr -d ' ')" = 89504e47 ] ||
  fail "to-png wrote no PNG image"

# A libansilove that cannot be loaded (here a broken file found first, as a
# stray copy in LD_LIBRARY_PATH is) fails to-png alone, naming the package
# that brings the library.
mkdir -p "$work/broken"
: >"$work/broken/libansilove.so.1"
status=0
LD_LIBRARY_PATH="$work/broken" timeout 20 "$convert" to-png "$work/hi.gsm" "$work/no.png" \
  </dev/null 2>"$out" || status=$?
[ "$status" -eq 1 ] || fail "to-png without libansilove exited with status $status, not 1"
grep -q 'libansilove1' "$out" || fail "to-png without libansilove said \"$(cat "$out")\""
[ ! -e "$work/no.png" ] || fail "to-png without libansilove left an output file"
LD_LIBRARY_PATH="$work/broken" timeout 10 "$convert" show --color=never "$work/hi.gsm" \
  </dev/null >/dev/null || fail "show needs libansilove"

# The completion is where bash-completion looks for it under /usr/share.
XDG_DATA_DIRS="$root/usr/share" bash -c '
  . /usr/share/bash-completion/bash_completion
  __load_completion glyphsmith-convert && complete -p glyphsmith-convert >/dev/null' ||
  fail "bash-completion does not find the packaged completion of glyphsmith-convert"

echo "deb_package_test: OK ($(basename "$deb"))"
