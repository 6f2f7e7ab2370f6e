#!/usr/bin/env bash
# The Debian packages as a user gets them: lintian finds no error or warning
# in them, intro's programs carry no debugging information and intro-dbgsym
# holds it under their build ids, the icons have their sizes, the desktop
# entry and AppStream metadata are valid. Then, as root, dpkg installs them:
# the installed intro-capture runs, gdb finds its lines and man its manual,
# intro-term off a terminal says so and man finds its manual;
# and purged, they leave nothing of themselves. Anyone but root skips that
# part, and so does a system where a package named intro is installed already,
# which the test would replace and then remove.
# usage: package_test.sh DEB (intro-dbgsym's package is beside it)
set -euo pipefail

deb=$1
dbgsym_deb=$(dirname "$deb")/intro-dbgsym_${deb##*/intro_}
fail() { echo "package test: $*" >&2; exit 1; }

lintian --fail-on error,warning "$deb" "$dbgsym_deb" 2> >(grep -v 'running with root privileges' >&2) ||
  fail "lintian finds fault with $deb or $dbgsym_deb"

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
dpkg-deb -x "$dbgsym_deb" "$tree"
for program in intro intro-capture intro-term; do
  if readelf -S --wide "$tree/usr/bin/$program" | grep -qF .debug_; then
    fail "usr/bin/$program keeps its debugging information"
  fi
  id=$(readelf -n "$tree/usr/bin/$program" | sed -n 's/^ *Build ID: //p')
  debug=usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
  readelf -S --wide "$tree/$debug" 2>/dev/null | grep -qF .debug_info ||
    fail "intro-dbgsym has no $debug, the debugging information of usr/bin/$program"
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
  echo "package test: not root, so the packages were checked but not installed with dpkg -i"
  exit 0
fi
arch=$(dpkg-deb -f "$deb" Architecture)
if [[ $arch != "$(dpkg --print-architecture)" ]]; then
  echo "package test: $arch packages on an $(dpkg --print-architecture) host, so they were checked but not installed"
  exit 0
fi
if dpkg-query -W -f='${Status}' intro 2>/dev/null | grep -q ' installed$'; then
  echo "package test: a package named intro is installed already, so the packages were checked but not installed with dpkg -i (dpkg -r intro to test that too)"
  exit 0
fi

# What the package holds that is not on the system yet: all of it must go again.
paths=$(cd "$tree" && find . -mindepth 1 | sed 's/^\.//')
new=$(while read -r path; do [[ -e $path || -L $path ]] || echo "$path"; done <<<"$paths")
trap 'rm -rf "$tree"; dpkg --purge intro-dbgsym intro >/dev/null 2>&1 || true' EXIT
log=$(dpkg -i "$deb" "$dbgsym_deb" 2>&1) || fail "dpkg -i: $log"
bytes=$(/usr/bin/intro-capture --frames 2 --format raw | wc -c)
[[ $bytes -eq 384000 ]] || fail "the installed intro-capture wrote $bytes bytes for 2 raw frames, not 384000"
line=$(gdb -batch -ex 'info line main' /usr/bin/intro-capture 2>&1)
[[ $line == *'main.cpp"'* ]] || fail "gdb finds no line for main in the installed intro-capture: $line"
# Beside the intro(6) of Debian's manpages, as intro(6x).
manual=$(man -w 6x intro)
[[ $manual == /usr/share/man/man6/intro.6x.gz ]] || fail "man -w 6x intro finds $manual"
manual=$(man -w intro-term)
[[ $manual == /usr/share/man/man6/intro-term.6.gz ]] || fail "man -w intro-term finds $manual"
message=$(/usr/bin/intro-term </dev/null 2>&1) && fail "the installed intro-term ran off a terminal"
[[ $message == *"must be a terminal"* ]] || fail "the installed intro-term off a terminal said: $message"
log=$(dpkg --purge intro-dbgsym intro 2>&1) || fail "dpkg --purge: $log"
left=$(while read -r path; do [[ ! -e $path && ! -L $path ]] || echo "$path"; done <<<"$new")
[[ -z $left ]] || fail "left behind by dpkg --purge: $left"
for package in intro intro-dbgsym; do
  ! dpkg-query -W "$package" >/dev/null 2>&1 || fail "dpkg still lists $package after dpkg --purge"
done
echo "package test: $deb and $dbgsym_deb passed lintian and their checks, installed, ran and were removed without a trace"
