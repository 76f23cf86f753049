#!/bin/sh
# Installs the Release build into a scratch directory with `make install` and
# checks the result: every expected file is there and nothing else, each
# installed program runs, each manual page renders without a warning.
#
#   scripts/check-install.sh            uses build/release, prefix /usr/local
#   RELEASE_DIR=build/other PREFIX=/opt/glyphsmith scripts/check-install.sh
#
# Exits non-zero on the first failed check, saying which.
set -eu
cd "$(dirname "$0")/.."

RELEASE_DIR=${RELEASE_DIR:-build/release}
PREFIX=${PREFIX:-/usr/local}

fail() {
  echo "check-install: FAIL: $*" >&2
  exit 1
}

for tool in man groff cmp timeout; do
  command -v "$tool" >/dev/null 2>&1 ||
    fail "$tool is needed to check the installation (Debian: man-db, groff-base, diffutils, coreutils)"
done

stage=$(mktemp -d "${TMPDIR:-/tmp}/glyphsmith-install.XXXXXX")
trap 'rm -rf "$stage"' EXIT INT TERM

echo "check-install: installing $RELEASE_DIR into $stage$PREFIX"
make --no-print-directory install RELEASE_DIR="$RELEASE_DIR" PREFIX="$PREFIX" \
  DESTDIR="$stage" </dev/null || fail "make install did not succeed"

root="$stage$PREFIX"
[ -d "$root" ] || fail "nothing was installed under $root (DESTDIR or PREFIX ignored?)"

expected="bin/glyphsmith
bin/glyphsmith-convert
share/bash-completion/completions/glyphsmith-convert
share/doc/glyphsmith/GLYPHSMT.TXT
share/doc/glyphsmith/README.md
share/man/man1/glyphsmith-convert.1
share/man/man1/glyphsmith.1"

for f in $expected; do
  [ -f "$root/$f" ] || fail "missing $PREFIX/$f"
done
for f in bin/glyphsmith bin/glyphsmith-convert; do
  [ -x "$root/$f" ] || fail "$PREFIX/$f is not executable"
done

# Everything must land under the prefix, and only the files above.
installed=$(cd "$stage" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
wanted=$(printf '%s\n' "$expected" | sed "s|^|${PREFIX#/}/|" | LC_ALL=C sort)
if [ "$installed" != "$wanted" ]; then
  echo "check-install: installed files:" >&2
  printf '%s\n' "$installed" >&2
  fail "the installed files are not exactly the expected ones"
fi

# The documents are the ones in the source tree.
cmp -s "$root/share/doc/glyphsmith/GLYPHSMT.TXT" doc/GLYPHSMT.TXT ||
  fail "installed GLYPHSMT.TXT differs from doc/GLYPHSMT.TXT"
cmp -s "$root/share/doc/glyphsmith/README.md" README.md ||
  fail "installed README.md differs from README.md"
cmp -s "$root/share/bash-completion/completions/glyphsmith-convert" completions/glyphsmith-convert ||
  fail "installed completion differs from completions/glyphsmith-convert"
cmp -s "$root/share/man/man1/glyphsmith-convert.1" doc/man/glyphsmith-convert.1 ||
  fail "installed glyphsmith-convert.1 differs from doc/man/glyphsmith-convert.1"
# glyphsmith(1) is made at the install, naming the documents where they went.
sed "s|@GLYPHSMITH_DOC_DIR@|$PREFIX/share/doc/glyphsmith|" doc/man/glyphsmith.1.in |
  cmp -s - "$root/share/man/man1/glyphsmith.1" ||
  fail "installed glyphsmith.1 is not doc/man/glyphsmith.1.in for the prefix $PREFIX"
grep -q "^\.I $PREFIX/share/doc/glyphsmith/GLYPHSMT.TXT\$" "$root/share/man/man1/glyphsmith.1" ||
  fail "glyphsmith.1 does not name $PREFIX/share/doc/glyphsmith/GLYPHSMT.TXT"

# The installed programs, run once each without a terminal, with a home of
# their own: nothing they keep lands in the home of whoever runs the check.
out="$stage/out"
home=$(mktemp -d "${TMPDIR:-/tmp}/glyphsmith-home.XXXXXX")
trap 'rm -rf "$stage" "$home"' EXIT INT TERM
export HOME="$home" XDG_STATE_HOME="$home/state"
status=0
timeout 10 "$root/bin/glyphsmith" x </dev/null >"$out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "glyphsmith x exited with status $status"
first=$(head -n 1 "$out")
[ "$first" = "Glyphsmith v1.0" ] ||
  fail "glyphsmith x printed \"$first\" as its first line, not \"Glyphsmith v1.0\""
grep -q "GLYPHSMT.TXT" "$out" || fail "glyphsmith x does not point to GLYPHSMT.TXT"

status=0
timeout 10 "$root/bin/glyphsmith-convert" --help </dev/null >"$out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "glyphsmith-convert --help exited with status $status"
[ -s "$out" ] || fail "glyphsmith-convert --help printed nothing"

# Each page as man shows it; groff's warnings (-ww) go to stderr.
for page in glyphsmith glyphsmith-convert; do
  file="$root/share/man/man1/$page.1"
  status=0
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$file" >"$out" 2>"$stage/err" || status=$?
  [ "$status" -eq 0 ] || fail "man -l $page.1 exited with status $status"
  if [ -s "$stage/err" ]; then
    cat "$stage/err" >&2
    fail "man -l $page.1 gave warnings"
  fi
  grep -q "^NAME" "$out" || fail "man -l $page.1 shows no NAME section"
  status=0
  groff -man -Tutf8 -ww -z "$file" 2>"$stage/err" || status=$?
  if [ "$status" -ne 0 ] || [ -s "$stage/err" ]; then
    cat "$stage/err" >&2
    fail "groff -man -ww warns about $page.1"
  fi
done

# Every command the installed program lists has its example in --help and in
# the manual page's EXAMPLES.
timeout 10 "$root/bin/glyphsmith-convert" --help </dev/null >"$out" 2>&1
LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$root/share/man/man1/glyphsmith-convert.1" 2>/dev/null |
  sed -n '/^EXAMPLES/,/^SEE ALSO/p' >"$stage/examples"
commands=$(sed -n '/^Commands:/,/^$/p' "$out" | awk 'NR > 1 && NF > 0 { print $1 }')
[ -n "$commands" ] || fail "glyphsmith-convert --help lists no commands"
for command in $commands; do
  grep -q "^  glyphsmith-convert $command " "$out" ||
    fail "glyphsmith-convert --help has no example of $command"
  grep -q "glyphsmith-convert $command " "$stage/examples" ||
    fail "glyphsmith-convert(1) has no example of $command"
done

echo "check-install: OK ($(printf '%s\n' "$expected" | wc -l) files under $PREFIX)"
