#!/bin/sh
# Checks the Debian package as a user meets it (as root, on a Debian 12 host):
# lintian, then an install with apt into a brand-new Debian 12 root, where a
# plain user runs `quorvan report` over the installed sample logs from their
# home and opens the window under a virtual display (a screenshot of it is
# kept), and the package is removed again and leaves nothing behind.
#
#   scripts/check-package.sh [PACKAGE.deb]   (default: the newest build/quorvan_*.deb)
#
# The clean base system is made once with debootstrap and kept in
# QUORVAN_CHECK_CACHE (default: a folder under TMPDIR); every check starts
# from a new copy of it. The screenshot and the logs go to
# QUORVAN_CHECK_OUT (default: build/package-check). Exit 0 when every step
# passed.
set -u
cd "$(dirname "$0")/.." || exit 2
[ "$(id -u)" = 0 ] || { echo "run as root (debootstrap, chroot and mounts need it)"; exit 2; }
deb=${1:-$(ls -t build/quorvan_*.deb 2>/dev/null | head -n 1)}
[ -f "$deb" ] || { echo "no package: build one with 'cd build && cpack -G DEB'"; exit 2; }
cache=${QUORVAN_CHECK_CACHE:-${TMPDIR:-/tmp}/quorvan-package-check}
out=${QUORVAN_CHECK_OUT:-build/package-check}
mkdir -p "$cache" "$out" || exit 2
cache=$(cd "$cache" && pwd -P)
base=$cache/base root=$cache/root
out=$(cd "$out" && pwd)
status=0

# step NAME COMMAND...: runs a step, says how it went, keeps its log.
step() {
  name=$1
  shift
  log="$out/$(echo "$name" | tr ' /' '__').log"
  if "$@" > "$log" 2>&1; then
    echo "passed: $name"
  else
    echo "FAILED: $name (log: $log)"
    tail -n 15 "$log" | sed 's/^/    /'
    status=1
  fi
}
# in_root COMMAND: a shell command in the fresh root, as root.
in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 /bin/sh -c "$1"
}
# as_user COMMAND: a shell command of the plain user, from their home.
as_user() {
  in_root "runuser -u tester -- sh -c 'cd ~ && $1'"
}
# The processes this check started in the root that are still running (the
# window's helpers take a moment to go).
left_in_root() {
  for p in /proc/[0-9]*; do [ "$(readlink "$p/root" 2> /dev/null)" = "$root" ] && echo "${p#/proc/}"; done
}
unmount() {
  for _ in 1 2 3 4 5 6 7 8 9 10; do [ -z "$(left_in_root)" ] && break; sleep 1; done
  for pid in $(left_in_root); do kill "$pid" 2> /dev/null; done
  for d in dev/shm dev/pts dev sys proc; do mountpoint -q "$root/$d" && umount "$root/$d"; done
}

for tool in lintian debootstrap; do
  command -v $tool > /dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $tool > /dev/null
done
step "lintian shows no error or warning" lintian --fail-on error,warning "$deb"

mirror=$(grep -h -i -m1 '^URIs:' /etc/apt/sources.list.d/*.sources 2> /dev/null | awk '{print $2}' | head -n 1)
[ -n "$mirror" ] || mirror=$(grep -h -E '^deb ' /etc/apt/sources.list 2> /dev/null | awk '{print $2}' | head -n 1)
if [ ! -f "$base/.complete" ]; then
  rm -rf "$base"
  echo "making a clean Debian 12 base system (once)..."
  debootstrap --variant=minbase bookworm "$base" "$mirror" > "$cache/debootstrap.log" 2>&1 ||
    { echo "debootstrap failed: $(tail -n 3 "$cache/debootstrap.log")"; exit 1; }
  touch "$base/.complete"
fi
unmount 2> /dev/null
rm -rf "$root" && cp -a "$base" "$root" || exit 1
trap unmount EXIT
cp /etc/resolv.conf "$root/etc/resolv.conf" 2> /dev/null
cp -r /etc/apt/sources.list* "$root/etc/apt/" 2> /dev/null
for d in proc sys dev dev/pts; do mount --bind "/$d" "$root/$d"; done
# The web engine keeps its shared memory there, writable for every user.
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
cp "$deb" "$root/tmp/" || exit 1
package=/tmp/$(basename "$deb")

step "apt installs the package" in_root "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $package"
step "a plain user" in_root "useradd -m tester"
step "quorvan --version" as_user "quorvan --version"
step "quorvan report over the installed sample logs" \
  as_user "quorvan report --from 2026-12-14 --to 2026-12-16 /usr/share/quorvan/logs | grep -q ^Total"
step "the user's own settings were made" as_user "test -f .config/quorvan/Config.ini && test -f .local/share/quorvan/fuel.db"
step "the manuals and the shell completion are there" \
  in_root "test -f /usr/share/man/man1/quorvan.1.gz && test -f /usr/share/man/man1/Quorvan_Analysis.1.gz && test -f /usr/share/bash-completion/completions/quorvan"

# The window on a virtual display, its screen kept as it is after a while.
step "a virtual display" in_root "DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb xauth"
rm -rf "$root/tmp/screen" && mkdir -p "$root/tmp/screen" && chmod 777 "$root/tmp/screen"
step "the window opens and stays" as_user \
  "timeout 20 xvfb-run -a -s \"-screen 0 1400x900x24 -fbdir /tmp/screen\" sh -c \"Quorvan_Analysis & sleep 15; cp /tmp/screen/Xvfb_screen0 /tmp/screen/window.xwd; kill \\\$!\""
if [ -f "$root/tmp/screen/window.xwd" ] && command -v xwdtopnm > /dev/null; then
  xwdtopnm "$root/tmp/screen/window.xwd" 2> /dev/null | pnmtopng > "$out/window.png" && echo "screenshot: $out/window.png"
else
  cp "$root/tmp/screen/window.xwd" "$out/" 2> /dev/null && echo "screenshot (XWD; netpbm's xwdtopnm turns it into PNG): $out/window.xwd"
fi

step "apt removes the package" in_root "DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quorvan"
step "nothing of it is left" in_root \
  "! test -e /usr/bin/quorvan && ! test -e /usr/bin/Quorvan_Analysis && ! test -e /usr/share/quorvan && ! ls /usr/lib/*/quorvan 2> /dev/null"
exit $status
