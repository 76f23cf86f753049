#!/bin/bash
# glyphsmith-convert's bash completion, loaded as bash-completion loads it
# (by the command's name from a completions folder on XDG_DATA_DIRS) and run
# on command lines in a folder of files of many extensions.
#
#   completion_test.sh COMPLETION_FILE WORK_DIR
set -u

file=$1
work=$2
loader=/usr/share/bash-completion/bash_completion
[ -r "$loader" ] || { echo "completion_test: FAIL: no $loader (Debian: bash-completion)" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/share/bash-completion/completions" "$work/files/art" "$work/home"
cp "$file" "$work/share/bash-completion/completions/glyphsmith-convert"
cd "$work/files" || exit 1
touch cat.gsm DOG.GSM boat.ans moon.asc tiles.bin logo.xb cat.png page.html notes.txt \
  'my pic.gsm' art/inner.gsm

export HOME="$work/home" XDG_DATA_DIRS="$work/share"
unset BASH_COMPLETION_USER_DIR XDG_DATA_HOME
# shellcheck disable=SC1090
source "$loader"
__load_completion glyphsmith-convert
registered=$(complete -p glyphsmith-convert 2>/dev/null) ||
  { echo "completion_test: FAIL: bash-completion found no completion for glyphsmith-convert" >&2; exit 1; }
function=$(sed -n 's/.* -F \([^ ]*\) .*/\1/p' <<<"$registered")

# What the completion offers at the end of LINE, sorted, one line. Bash splits
# the line at blanks and at each of COMP_WORDBREAKS that a completion sees, of
# which only "=" is used here.
Offered() {
  local line=$1
  local -a split
  read -ra split <<<"${line//=/ = }"
  [[ $line == *" " ]] && split+=("")
  COMP_LINE=$line COMP_POINT=${#line} COMP_WORDS=("${split[@]}")
  COMP_CWORD=$((${#split[@]} - 1))
  COMPREPLY=()
  "$function" glyphsmith-convert "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' '
}

failed=0
while IFS='|' read -r line expected; do
  [[ -z $line || $line == '#'* ]] && continue
  got=$(Offered "$line")
  if [[ $got != "$expected" ]]; then
    printf 'completion_test: "%s"\n  offered:  %s\n  expected: %s\n' "$line" "$got" "$expected" >&2
    failed=1
  fi
done <<'CASES'
# The subcommands, and the options before one.
glyphsmith-convert |from-ans from-bin from-xbin info show to-ans to-bin to-html to-png to-xbin
glyphsmith-convert to-|to-ans to-bin to-html to-png to-xbin
glyphsmith-convert --|--help --version
# Inputs by what the subcommand reads, upper case too, with the folders.
glyphsmith-convert show |DOG.GSM art cat.gsm my pic.gsm
glyphsmith-convert from-ans |art boat.ans moon.asc
glyphsmith-convert from-bin |art tiles.bin
glyphsmith-convert from-xbin |art logo.xb
glyphsmith-convert info |DOG.GSM art boat.ans cat.gsm cat.png logo.xb moon.asc my pic.gsm notes.txt page.html tiles.bin
glyphsmith-convert show art/|art/inner.gsm
# Outputs by what the subcommand writes, counted past options and their values.
glyphsmith-convert to-png cat.gsm |art cat.png
glyphsmith-convert to-png --scale 2 cat.gsm |art cat.png
glyphsmith-convert to-ans --title Cat --author=me cat.gsm |art boat.ans
glyphsmith-convert from-bin tiles.bin |DOG.GSM art cat.gsm my pic.gsm
glyphsmith-convert to-html -- cat.gsm |art page.html
glyphsmith-convert to-xbin cat.gsm logo.xb |
# Options and their values.
glyphsmith-convert to-png -|--9px --help --scale
glyphsmith-convert to-ans --|--author --group --help --title
glyphsmith-convert to-png --scale |1 2 3 4 5 6 7 8
glyphsmith-convert to-ans --title |
glyphsmith-convert show --color=a|always auto
glyphsmith-convert show --color=never |DOG.GSM art cat.gsm my pic.gsm
glyphsmith-convert show --color |always auto never
glyphsmith-convert show --color always |DOG.GSM art cat.gsm my pic.gsm
CASES

if [[ $failed -ne 0 ]]; then
  echo "completion_test: FAIL" >&2
  exit 1
fi
echo "completion_test: OK"
