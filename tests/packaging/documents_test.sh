#!/bin/sh
# GLYPHSMT.TXT is read in a terminal or an 80-column text viewer: no line of it
# may pass column 79. The manual pages render without a warning from groff.
#
#   documents_test.sh SOURCE_DIR
set -eu

src=$1
status=0

# Columns are characters: the file is UTF-8 (plain ASCII so far).
LC_ALL=C.UTF-8 awk 'length($0) > 79 {
  printf "documents_test: GLYPHSMT.TXT:%d has %d columns\n", NR, length($0); bad = 1
} END { exit bad }' "$src/doc/GLYPHSMT.TXT" >&2 || status=1

for page in glyphsmith.1.in glyphsmith-convert.1; do
  warnings=$(sed 's|@GLYPHSMITH_DOC_DIR@|/usr/share/doc/glyphsmith|' "$src/doc/man/$page" |
    LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1) || status=1
  if [ -n "$warnings" ]; then
    printf 'documents_test: groff warns about %s:\n%s\n' "$page" "$warnings" >&2
    status=1
  fi
done

[ "$status" -eq 0 ] || { echo "documents_test: FAIL" >&2; exit 1; }
echo "documents_test: OK"
