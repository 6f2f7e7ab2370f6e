#!/usr/bin/env bash
# The Debian packages: intro, with what `cmake --install` puts under /usr,
# the programs stripped and the manuals compressed, the changelog and
# copyright where Debian keeps them and the dependencies that dpkg-shlibdeps
# finds in the programs; and intro-dbgsym, the programs' debugging
# information under /usr/lib/debug/.build-id/, where debuggers look for it.
# The same tree gives the same bytes: every time is the changelog's.
# usage: make-deb.sh BUILD DEB VERSION ARCH PACKAGING_FOLDER
# (intro-dbgsym goes beside DEB). OBJCOPY and STRIP name the tools that read
# the programs (a cross build's read ARM programs); by default the host's.
set -euo pipefail
objcopy=${OBJCOPY:-objcopy}
strip=${STRIP:-strip}

build=$(realpath "$1")
deb=$(realpath -m "$2")
version=$3
arch=$4
packaging=$(realpath "$5")
umask 022

# dpkg-shlibdeps looks for debian/control and the package's tree beside it.
work=$build/deb
root=$work/debian/intro
dbgsym=$work/debian/intro-dbgsym
rm -rf "$work"
mkdir -p "$root/DEBIAN" "$dbgsym/DEBIAN"
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null

# As Debian's own packages are split.
build_ids=()
for program in "$root"/usr/bin/intro "$root"/usr/bin/intro-capture "$root"/usr/bin/intro-term; do
  id=$(readelf -n "$program" | sed -n 's/^ *Build ID: //p')
  debug=$dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
  mkdir -p "$(dirname "$debug")"
  "$objcopy" --only-keep-debug --compress-debug-sections "$program" "$debug"
  chmod 0644 "$debug"
  "$strip" --remove-section=.comment --remove-section=.note "$program"
  build_ids+=("$id")
done
mkdir -p "$dbgsym/usr/share/doc"
ln -s intro "$dbgsym/usr/share/doc/intro-dbgsym"

doc=$root/usr/share/doc/intro
mkdir -p "$doc"
cp "$packaging/copyright" "$doc/copyright"
gzip -9n <"$packaging/changelog" >"$doc/changelog.Debian.gz"
mkdir -p "$root/usr/share/lintian/overrides"
cp "$packaging/lintian-overrides" "$root/usr/share/lintian/overrides/intro"
gzip -9n "$root"/usr/share/man/man*/*

printf 'Source: intro\n\nPackage: intro\nArchitecture: any\n' >"$work/debian/control"
# For ARCH's libraries, which a cross build's programs link (dpkg-architecture
# warns that the C compiler is the host's, which does not matter here).
depends=$(cd "$work" && dpkg-architecture -a"$arch" -c \
            dpkg-shlibdeps -O -edebian/intro/usr/bin/intro -edebian/intro/usr/bin/intro-capture \
            -edebian/intro/usr/bin/intro-term 2> \
            >(grep -v 'does not match CC system type' >&2) | sed -n 's/^shlibs:Depends=//p')
trailer=$(grep -m1 '^ -- ' "$packaging/changelog")
maintainer=$(sed 's/^ -- \(.*>\)  .*/\1/' <<<"$trailer")
export SOURCE_DATE_EPOCH=$(date -d "${trailer##*>  }" +%s)

# control ROOT FIELDS...: ROOT/DEBIAN/control with the fields every package
# has and those given, and ROOT/DEBIAN/md5sums.
control() {
  local tree=$1
  shift
  (cd "$tree" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$tree/DEBIAN/md5sums"
  {
    echo "Package: ${tree##*/}"
    echo "Version: $version"
    echo "Architecture: $arch"
    echo "Maintainer: $maintainer"
    echo "Installed-Size: $(du -sk --exclude=DEBIAN "$tree" | cut -f1)"
    printf '%s\n' "$@"
  } >"$tree/DEBIAN/control"
}
# libdecor's plugin draws the window's frame where a Wayland compositor leaves that to the program.
control "$root" "Depends: $depends" "Recommends: libdecor-0-plugin-1-cairo" "Suggests: dosbox, ffmpeg, xscreensaver" \
  "Section: misc" "Priority: optional" \
  "Description: full-screen animated title screen in the manner of the DOS era
 A 320x200 picture of 256 colours on a ramp from black to a light cyan, in
 which four lines of 8x8 text bob and scroll while a filter smears them into
 a drifting field of soft blobs and bright specks, at the 70.086 frames a
 second of the original display. Any key ends it.
 .
 intro fills the screen, a window, or another program's window as a screen
 saver; intro-capture writes its frames to an animated GIF, PNG files, raw
 or y4m streams, or through ffmpeg to MP4, WebM or lossless Matroska video;
 intro-term shows it in a terminal, over SSH too: as sixel or kitty images
 where the terminal shows pixels, as coloured block characters elsewhere;
 INTRO.COM is the same intro for DOS, to run in DOSBox."
control "$dbgsym" "Depends: intro (= $version)" "Section: debug" "Priority: optional" \
  "Description: debug symbols for intro" "Auto-Built-Package: debug-symbols" "Build-Ids: ${build_ids[*]}"

dbgsym_deb=$(dirname "$deb")/intro-dbgsym_${version}_$arch.deb
rm -f "$(dirname "$deb")"/intro_*.deb "$(dirname "$deb")"/intro-dbgsym_*.deb # only this version's
for tree in "$root" "$dbgsym"; do
  find "$tree" -type d -exec chmod 0755 {} +
  find "$tree" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
done
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
dpkg-deb --root-owner-group -Zxz --build "$dbgsym" "$dbgsym_deb" >/dev/null
echo "package: $deb: $(stat -c %s "$deb") bytes, $(dpkg-deb -f "$deb" Installed-Size) KiB installed"
echo "package: $dbgsym_deb: $(stat -c %s "$dbgsym_deb") bytes, $(dpkg-deb -f "$dbgsym_deb" Installed-Size) KiB installed"
