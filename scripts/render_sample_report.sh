#!/bin/sh
# Renders the spreadsheet report of the sample day (2026-12-14, 08:00 to
# 19:00) as a person would print it: the workbook written by quorvan from the
# shipped data, converted to PDF by LibreOffice, and each PDF page to a PNG.
#
#   scripts/render_sample_report.sh [English|Japanese] [OUT_DIR] [BUILD_DIR]
#
# Japanese switches the two keys a user switches, SkinPath and ReportSrc.
# Writes OUT_DIR/report.xlsm, report.pdf and report-N.png (default OUT_DIR:
# build/sample-report-LANGUAGE). Needs a build (quorvan and build/data),
# LibreOffice (soffice) and pdftoppm.
set -eu
language=${1:-English}
here=$(cd "$(dirname "$0")/.." && pwd)
out=${2:-$here/build/sample-report-$language}
build=${3:-$here/build}

case $language in
  English) skin=/skin/English.ini; template=/template/report_template.xlsm ;;
  Japanese) skin=/skin/Japanese.ini; template=/template/report_template_Japanese.xlsm ;;
  *) echo "render_sample_report: the language is English or Japanese" >&2; exit 2 ;;
esac
for tool in soffice pdftoppm; do
  command -v $tool >/dev/null || { echo "render_sample_report: $tool is not installed" >&2; exit 1; }
done
[ -x "$build/bin/quorvan" ] || { echo "render_sample_report: no $build/bin/quorvan: build first" >&2; exit 1; }

mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of the shipped data, so that the report counter of the build's
# Config.ini stays as it is.
cp -R "$build/data" "$work/data"
[ -f "$work/data$skin" ] || { echo "render_sample_report: no skin $skin in $build/data" >&2; exit 1; }
sed -i -e "s|^SkinPath=.*|SkinPath=$skin|" -e "s|^ReportSrc=.*|ReportSrc=$template|" "$work/data/Config.ini"

rm -f "$out"/report.xlsm "$out"/report.pdf "$out"/report-*.png
(cd "$work/data" && "$build/bin/quorvan" report --from 2026-12-14 --to 2026-12-14 --xlsm "$out/report.xlsm" \
  --form start=08:00 --form end=19:00 --form meter=48210 --form model="Hiace Van" --form number="品川-300-1234" \
  --form driver-last=山田 --form driver-first=太郎 --form passenger-last=Smith --form passenger-first=Anna \
  --form report=W20261214001 logs/*.gog >/dev/null)
mkdir -p "$work/home"
(cd "$out" && HOME="$work/home" soffice --headless --norestore --convert-to pdf report.xlsm >/dev/null)
pdftoppm -r 110 -png "$out/report.pdf" "$out/report"
ls "$out"/report.pdf "$out"/report-*.png
