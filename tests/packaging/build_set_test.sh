#!/bin/sh
# The packages `scripts/install-deps.sh build` names are enough to configure and
# build both programs. The machine that runs this has every set installed, so
# a plain build would prove nothing: the build runs under strace, and every
# file it opened outside the source and build trees must belong to a package
# of the build set or to one they depend on (or to an essential package).
#
#   build_set_test.sh SOURCE_DIR WORK_DIR
set -eu

src=$(cd "$1" && pwd)
work=$2
fail() {
  echo "build_set_test: FAIL: $*" >&2
  exit 1
}
for tool in strace dpkg-query apt-cache; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is needed"
done

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
build="$work/build"

set_packages=$(sh "$src/scripts/install-deps.sh" --list build)
[ -n "$set_packages" ] || fail "install-deps.sh --list build names no package"

traced() {
  strace -f -qq -e trace=open,openat,execve -e status=successful -o "$work/trace.$1" "$@" \
    >"$work/log.$1" 2>&1 || {
    cat "$work/log.$1" >&2
    fail "$* did not succeed"
  }
}
# Bare cmake, as a user with only the build set would configure; the trace
# file names are the first word of each command.
traced cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DGLYPHSMITH_TESTS=OFF -DGLYPHSMITH_BENCH=OFF
mv "$work/trace.cmake" "$work/trace.configure"
traced cmake --build "$build" -j "${JOBS:-2}"

for program in glyphsmith glyphsmith-convert; do
  find "$build" -name "$program" -type f -perm -u+x | grep -q . || fail "no $program was built"
done

# Every regular file opened or run by absolute path, lexically normalised
# (the compiler opens ".../gcc/x86_64-linux-gnu/12/../../../crt1.o"). strace
# pads a short process number with blanks.
cat "$work"/trace.* |
  sed -n 's/^[0-9]* *\(open\|openat\|execve\)(\(AT_FDCWD, \)\{0,1\}"\(\/[^"]*\)".*/\3/p' |
  LC_ALL=C sort -u |
  while IFS= read -r path; do
    [ -f "$path" ] || continue
    case "$path" in
      "$src"/* | "$work"/* | /tmp/* | /proc/* | /sys/* | /dev/* | "${HOME:-/nonexistent}"/*) continue ;;
    esac
    # A name the alternatives system made (/usr/bin/c++) is owned under the
    # name it leads to.
    printf '%s\t%s\n' "$(realpath -s "$path")" "$(realpath "$path")"
  done | LC_ALL=C sort -u >"$work/opened"
[ -s "$work/opened" ] || fail "the trace shows no file opened: strace saw nothing"

# Which package owns each file, under the name it was opened by or the one it
# leads to. Bookworm's packages still name /lib, /bin and /sbin where others
# name /usr/lib, /usr/bin and /usr/sbin, and both are the same files.
ls /var/lib/dpkg/info/*.list >/dev/null 2>&1 || fail "cannot read dpkg's file lists"
awk -F '\t' '
  FNR == 1 && FILENAME != "-" {
    pkg = FILENAME; sub(/.*\//, "", pkg); sub(/\.list$/, "", pkg); sub(/:.*/, "", pkg)
  }
  FILENAME != "-" {
    owner[$0] = pkg
    if ($0 ~ /^\/(lib|lib64|bin|sbin)\//) owner["/usr" $0] = pkg
    if ($0 ~ /^\/usr\/(lib|lib64|bin|sbin)\//) owner[substr($0, 5)] = pkg
    next
  }
  $1 in owner { print $1 "\t" owner[$1]; next }
  $2 in owner { print $1 "\t" owner[$2]; next }
  { print $1 }
' /var/lib/dpkg/info/*.list - <"$work/opened" >"$work/opened-owners"

# The build set, everything it depends on, and the essential packages, which
# every Debian system has. Two kinds of file are read only because they are
# there, and a build without them is the same: the linker loads every plugin
# in /usr/lib/bfd-plugins (clang's, on this machine), with the libraries it
# brings, and the C library reads message catalogues and locale aliases.
depends() {
  # shellcheck disable=SC2086
  apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances "$@" | grep -v '^ ' | tr -d '<>'
}
plugins=$(awk -F '\t' '$1 ~ /^\/usr\/lib\/bfd-plugins\// && NF == 2 { print $2 }' \
  "$work/opened-owners" | LC_ALL=C sort -u)
{
  # shellcheck disable=SC2086
  depends $set_packages
  [ -z "$plugins" ] || depends $plugins
  dpkg-query -W -f='${Package} ${Essential}\n' | awk '$2 == "yes" { print $1 }'
} | LC_ALL=C sort -u >"$work/allowed"
for p in $set_packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    fail "$p, of the build set, is not installed"
done

# A file no package owns is the system's own (/etc/ld.so.cache) when it is
# under /etc; anywhere else it came from outside Debian, and a user with only
# the build set would not have it.
status=0
awk -F '\t' 'NF == 1 && $1 !~ /^\/etc\// { print $1 }' "$work/opened-owners" >"$work/unowned"
if [ -s "$work/unowned" ]; then
  echo "build_set_test: files no package installed:" >&2
  cat "$work/unowned" >&2
  status=1
fi
awk -F '\t' 'NF == 2 && $1 !~ /^\/usr\/share\/locale\// { print $2 "\t" $1 }' \
  "$work/opened-owners" | LC_ALL=C sort -k1,1 |
  LC_ALL=C join -t "$(printf '\t')" -v 1 - "$work/allowed" >"$work/outside"
if [ -s "$work/outside" ]; then
  echo "build_set_test: the build read files of packages outside the build set:" >&2
  cat "$work/outside" >&2
  status=1
fi
[ "$status" -eq 0 ] || fail "the build set is not enough to build both programs"
echo "build_set_test: OK ($(wc -l <"$work/opened") files read, all from the build set:" \
  $set_packages")"
