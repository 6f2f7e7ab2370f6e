#!/usr/bin/env bash
# The Debian package as a user gets it: lintian finds no error or warning in
# it, its programs carry no debugging information, its icons have their sizes,
# its desktop entry and AppStream metadata are valid. Then, as root, dpkg
# installs it: the installed intro-capture runs and man finds the manual;
# and purged, it leaves nothing of itself. Anyone but root skips that part.
# usage: package_test.sh DEB
set -euo pipefail

deb=$1
fail() { echo "package test: $*" >&2; exit 1; }

lintian --fail-on error,warning "$deb" 2> >(grep -v 'running with root privileges' >&2) ||
  fail "lintian finds fault with $deb"

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
for program in intro intro-capture; do
  if readelf -S --wide "$tree/usr/bin/$program" | grep -qF .debug_; then
    fail "usr/bin/$program keeps its debugging information"
  fi
done
for size in 16 32 48 64 128 256; do
  icon=usr/share/icons/hicolor/${size}x$size/apps/intro.png
  [[ $(identify -format %wx%h "$tree/$icon") == "${size}x$size" ]] || fail "$icon is not ${size}x$size"
done
# Hints count as faults too: the validator prints nothing for a clean entry.
entry=$(desktop-file-validate "$tree/usr/share/applications/intro.desktop" 2>&1) && [[ -z $entry ]] ||
  fail "the desktop entry: $entry"
metainfo=$(appstreamcli validate --no-net --pedantic "$tree"/usr/share/metainfo/*.metainfo.xml 2>&1) ||
  fail "the AppStream metadata: $metainfo"

if [[ $(id -u) -ne 0 ]]; then
  echo "package test: not root, so the package was checked but not installed with dpkg -i"
  exit 0
fi
if dpkg-query -W -f='${Status}' intro 2>/dev/null | grep -q ' installed$'; then
  fail "a package named intro is installed already; remove it (dpkg -r intro) to run this test"
fi

# What the package holds that is not on the system yet: all of it must go again.
paths=$(cd "$tree" && find . -mindepth 1 | sed 's/^\.//')
new=$(while read -r path; do [[ -e $path ]] || echo "$path"; done <<<"$paths")
trap 'rm -rf "$tree"; dpkg --purge intro >/dev/null 2>&1 || true' EXIT
log=$(dpkg -i "$deb" 2>&1) || fail "dpkg -i: $log"
bytes=$(/usr/bin/intro-capture --frames 2 --format raw | wc -c)
[[ $bytes -eq 384000 ]] || fail "the installed intro-capture wrote $bytes bytes for 2 raw frames, not 384000"
# Beside the intro(6) of Debian's manpages, as intro(6x).
manual=$(man -w 6x intro)
[[ $manual == /usr/share/man/man6/intro.6x.gz ]] || fail "man -w 6x intro finds $manual"
log=$(dpkg --purge intro 2>&1) || fail "dpkg --purge: $log"
left=$(while read -r path; do [[ ! -e $path ]] || echo "$path"; done <<<"$new")
[[ -z $left ]] || fail "left behind by dpkg --purge: $left"
! dpkg-query -W intro >/dev/null 2>&1 || fail "dpkg still lists intro after dpkg --purge"
echo "package test: $deb passed lintian and its checks, installed, ran and was removed without a trace"
