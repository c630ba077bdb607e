#!/bin/sh
# Installs what a fresh Debian 12 machine lacks to build and run the project
# (and, with "test", to run its test suite). Run as root.
set -e
packages="cmake g++ make pkg-config tzdata libsqlite3-dev libicu-dev libzip-dev libpugixml-dev nettle-dev"
# The desktop program: Qt Widgets, WebEngine and its web channel (the route
# reaches the map page through it), the map's script library and its marker
# clusters, a
# face for Japanese and Latin text, and Qt's translations (its dialogs and
# buttons speak the skin's language).
packages="$packages qt6-base-dev qt6-qpa-plugins qt6-webengine-dev qt6-webchannel-dev libgl-dev libjs-leaflet libjs-leaflet.markercluster fonts-noto-cjk fonts-dejavu-core"
packages="$packages qt6-translations-l10n"
# The Debian package (cpack -G DEB): dpkg-shlibdeps, which needs file, finds
# the packages of the libraries the programs link.
packages="$packages dpkg-dev file"
if [ "${1:-}" = "test" ]; then
  packages="$packages libgtest-dev libgmock-dev libbenchmark-dev python3 python3-openpyxl python3-pandas python3-lxml libxml2-utils unzip libreoffice-calc-nogui fonts-liberation2 poppler-utils xvfb xauth chromium"
  # The map tools the exports are read back with.
  packages="$packages python3-gpxpy gpsbabel gdal-bin"
  # The shell completion driven as bash drives it; the checks of the menu entry
  # and of the AppStream metainfo.
  packages="$packages bash-completion desktop-file-utils appstream"
  # scripts/fuzz.sh: clang with libFuzzer and its sanitizer runtimes;
  # scripts/check-format.sh: clang-format.
  packages="$packages clang libclang-rt-14-dev clang-format-14"
fi
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends $missing
fi
