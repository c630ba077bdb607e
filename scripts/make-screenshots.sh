#!/bin/sh
# Screenshots of the main window after a run over the sample logs
# (2026-12-14 to 2026-12-16), one per tab, with the progress dialog, the
# settings dialog and the dialogs Qt makes (message box, file and print
# dialogs, a picker's calendar), in the English and the Japanese skin, made
# offscreen with the real window; each table's printout as a PDF, its pages
# also as pictures (<skin>-print<tab>-<page>.png) where pdftoppm is
# installed. With --readme the English drive tab also becomes
# docs/main-window.png, the picture the README shows.
# Usage: scripts/make-screenshots.sh [--readme] [BUILD_DIR [OUT_DIR]]
set -e
readme=0
if [ "${1:-}" = "--readme" ]; then readme=1; shift; fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$build/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
# A short folder, so that the recordings field shows the whole path.
work=$(mktemp -d /tmp/qa.XXXX)
trap 'rm -rf "$work"' EXIT
for skin in English Japanese; do
  name=$(echo $skin | tr 'A-Z' 'a-z')
  folder="$work/$(echo $name | cut -c1-2)"
  cp -r "$build/data" "$folder"
  sed -i "s#^SkinPath=.*#SkinPath=/skin/$skin.ini#" "$folder/Config.ini"
  # Each skin in the locale of the people who use it: dates and times follow it.
  locale=en_US.UTF-8
  if [ "$skin" = Japanese ]; then locale=ja_JP.UTF-8; fi
  (cd "$folder" && LANG=$locale LC_ALL= QT_QPA_PLATFORM=offscreen "$build/bin/quorvan_desk_shots" --data . \
    --from 2026-12-14 --to 2026-12-16 --out "$out" --prefix "$name" logs/*.gog 2>/dev/null)
done
if command -v pdftoppm >/dev/null; then
  for pdf in "$out"/*-print*.pdf; do
    if [ -e "$pdf" ]; then pdftoppm -r 72 -png "$pdf" "${pdf%.pdf}"; fi
  done
fi
if [ "$readme" = 1 ]; then cp "$out/english-tab0.png" "$root/docs/main-window.png"; fi
