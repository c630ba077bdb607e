#!/bin/sh
# Fails when a C or C++ file of the repository is not formatted as
# .clang-format says; with --fix, formats them in place.
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format) || {
  echo "check-format: clang-format-14 is not installed" >&2
  exit 1
}
if [ "${1:-}" = "--fix" ]; then
  git ls-files '*.cpp' '*.h' '*.c' | xargs "$format" -i
  exit 0
fi
unformatted=$(git ls-files '*.cpp' '*.h' '*.c' | xargs "$format" --dry-run -Werror 2>&1 |
  sed -n 's/^\([^ :]*\):[0-9]*:[0-9]*: error.*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
  echo "check-format: these files are not formatted (scripts/check-format.sh --fix formats them):" >&2
  echo "$unformatted" | sed 's/^/  /' >&2
  exit 1
fi
echo "check-format: every C and C++ file is formatted"
