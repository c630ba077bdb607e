#!/bin/sh
# Rewrites the expected report tables of the shipped sample data
# (tests/data/golden) from the current build, after a deliberate change of
# the logs, the skin, the address database or the tables themselves.
# Usage: scripts/update-golden-tables.sh [BUILD_DIR]
set -e
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
golden=$(pwd)/tests/data/golden
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r data/. "$work"
cd "$work"
export LC_ALL=C TZ=Asia/Tokyo
"$build/bin/quorvan" report --from 2026-12-14 --to 2026-12-16 --csv tables logs/*.gog 2>/dev/null
for table in tables/*.csv; do
  iconv -f UTF-16 -t UTF-8 "$table" > "$golden/$(basename "$table" .csv).txt"
done
"$build/bin/quorvan" report --from 2026-12-14 --to 2026-12-16 logs/*.gog 2>/dev/null > "$golden/summary_stdout.txt"
echo "updated $golden"
