#!/bin/sh
# Screenshots of the main window after a run over the sample logs
# (2026-12-14 to 2026-12-16), one per tab, in the English and the Japanese
# skin, made offscreen with the real window. With --readme the English drive
# tab also becomes docs/main-window.png, the picture the README shows.
# Usage: scripts/make-screenshots.sh [--readme] [BUILD_DIR [OUT_DIR]]
set -e
readme=0
if [ "${1:-}" = "--readme" ]; then readme=1; shift; fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$build/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for skin in English Japanese; do
  cp -r "$build/data" "$work/$skin"
  sed -i "s#^SkinPath=.*#SkinPath=/skin/$skin.ini#" "$work/$skin/Config.ini"
  (cd "$work/$skin" && QT_QPA_PLATFORM=offscreen "$build/bin/quorvan_desk_shots" --data . \
    --from 2026-12-14 --to 2026-12-16 --out "$out" --prefix "$(echo $skin | tr 'A-Z' 'a-z')" logs/*.gog 2>/dev/null)
done
if [ "$readme" = 1 ]; then cp "$out/english-tab0.png" "$root/docs/main-window.png"; fi
