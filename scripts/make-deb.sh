#!/usr/bin/env bash
# The Debian package: what `cmake --install` puts under /usr, the programs
# without their debugging information and the manuals compressed, with the
# changelog and copyright where Debian keeps them and the dependencies that
# dpkg-shlibdeps finds in the programs. The same tree gives the same bytes:
# every time is the changelog's.
# usage: make-deb.sh BUILD DEB VERSION ARCH PACKAGING_FOLDER
set -euo pipefail

build=$(realpath "$1")
deb=$(realpath -m "$2")
version=$3
arch=$4
packaging=$(realpath "$5")
umask 022

# dpkg-shlibdeps looks for debian/control and the package's tree beside it.
work=$build/deb
root=$work/debian/intro
rm -rf "$work"
mkdir -p "$root"
DESTDIR=$root cmake --install "$build" --prefix /usr --strip >/dev/null
strip --remove-section=.comment "$root"/usr/bin/* # as Debian's own packages are

doc=$root/usr/share/doc/intro
mkdir -p "$doc"
cp "$packaging/copyright" "$doc/copyright"
gzip -9n <"$packaging/changelog" >"$doc/changelog.Debian.gz"
mkdir -p "$root/usr/share/lintian/overrides"
cp "$packaging/lintian-overrides" "$root/usr/share/lintian/overrides/intro"
# Debian's manpages holds an intro(6) already, the introduction to games:
# ours goes beside it as intro(6x), as the X screen savers' manuals do.
man6=$root/usr/share/man/man6
sed '1s/^\.TH INTRO 6 /.TH INTRO 6x /' "$man6/intro.6" >"$man6/intro.6x"
rm "$man6/intro.6"
gzip -9n "$root"/usr/share/man/man*/*

mkdir "$root/DEBIAN"
printf 'Source: intro\n\nPackage: intro\nArchitecture: any\n' >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O -edebian/intro/usr/bin/intro -edebian/intro/usr/bin/intro-capture |
            sed -n 's/^shlibs:Depends=//p')
trailer=$(grep -m1 '^ -- ' "$packaging/changelog")
maintainer=$(sed 's/^ -- \(.*>\)  .*/\1/' <<<"$trailer")
export SOURCE_DATE_EPOCH=$(date -d "${trailer##*>  }" +%s)

(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"
cat >"$root/DEBIAN/control" <<CONTROL
Package: intro
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends
Suggests: dosbox, xscreensaver
Section: misc
Priority: optional
Description: full-screen animated title screen in the manner of the DOS era
 A 320x200 picture of 256 colours on a ramp from black to a light cyan, in
 which four lines of 8x8 text bob and scroll while a filter smears them into
 a drifting field of soft blobs and bright specks, at the 70.086 frames a
 second of the original display. Any key ends it.
 .
 intro fills the screen, a window, or another program's window as a screen
 saver; intro-capture writes its frames to an animated GIF, PNG files or raw
 video; INTRO.COM is the same intro for DOS, to run in DOSBox.
CONTROL
find "$root" -type d -exec chmod 0755 {} +
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
rm -f "$(dirname "$deb")"/intro_*.deb # one package in the build, the one of this version
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb: $(stat -c %s "$deb") bytes"
