#!/bin/bash
# The quorvan command's shell completion as bash drives it, against the
# program of the build:
#   bash_completion_test.sh BASH_COMPLETION COMPLETION_SCRIPT BIN_DIR
set -u
# shellcheck source=/dev/null
source "$1"
# shellcheck source=/dev/null
source "$2"
PATH="$3:$PATH"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir logs tables
touch logs/a.gog day.xlsm places.csv kanto.gis

failed=0
# check LINE WORD...: completing LINE (its last word, empty after a blank)
# offers every WORD, and none of those written !WORD; "=" alone: exactly the
# words that follow.
check() {
  local line=$1 exact=false
  shift
  [[ ${1-} == "=" ]] && exact=true && shift
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _quorvan quorvan "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  local offered=" ${COMPREPLY[*]-} " want
  for want in "$@"; do
    if [[ $want == !* ]]; then
      [[ $offered == *" ${want#!} "* ]] || continue
    elif [[ $offered == *" $want "* ]]; then
      continue
    fi
    echo "FAILED: '$line' offers [${COMPREPLY[*]-}], expected $want"
    failed=1
  done
  if $exact && [[ ${COMPREPLY[*]-} != "$*" ]]; then
    echo "FAILED: '$line' offers [${COMPREPLY[*]-}], expected exactly [$*]"
    failed=1
  fi
}

check "quorvan " track report trips export fuel gis-build geocode help
check "quorvan rep" = report
check "quorvan --v" = --version
check "quorvan help f" fuel !track
check "quorvan -C " logs tables !day.xlsm
check "quorvan -C tables rep" = report
check "quorvan fuel " = list cars add set delete
check "quorvan fuel add --" --car --date --time --qty --config --help !--from
check "quorvan report --c" = --car --config --csv
check "quorvan report --format " csv json !logs
check "quorvan report --format=j" = json
check "quorvan report --archive " logs tables !day.xlsm
check "quorvan report --csv " logs tables !day.xlsm
check "quorvan report --xlsm d" = day.xlsm
check "quorvan report --car " =
check "quorvan report --from 2026-12-14 l" = logs
check "quorvan report --no-addresses " logs day.xlsm
check "quorvan gis-build --out " kanto.gis logs !places.csv
check "quorvan trips --format json --out " day.xlsm logs

[ "$failed" = 0 ] && echo "bash completion: every case passed"
exit "$failed"
