#!/usr/bin/env bash
# make install and make uninstall (scripts/install-tree.sh) on a prefix that
# holds things of its own: the install puts every file in its place, the
# programs without their debugging information, and uninstall leaves the
# prefix as it found it; a prefix that the install made goes as well; and
# make uninstall finds what make install put there after make clean.
# usage: install_uninstall.sh SOURCE BUILD with-dos|without-dos
# (without-dos: a build that has no INTRO.COM to install, and installs nothing of it)
set -euo pipefail

source=$1
install_tree=$source/scripts/install-tree.sh
build=$2
dos_files=(bin/intro-dos share/man/man6/intro-dos.6 share/applications/intro-dos.desktop share/intro/INTRO.COM
           share/intro/dosbox.conf)
fail() { echo "install test: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
# As in Debian's /usr/local: an empty folder for manuals, and another program.
mkdir -p "$prefix/share/man/man1" "$prefix/bin"
echo other >"$prefix/bin/other"
listing() { (cd "$1" && find . | LC_ALL=C sort); }
before=$(listing "$prefix")

"$install_tree" install "$build" "$prefix" "$work/record" --strip >/dev/null
cd "$prefix"
for file in bin/intro bin/intro-capture bin/intro-term share/man/man6/intro.6x share/man/man1/intro-capture.1 \
            share/man/man6/intro-term.6 \
            share/applications/intro.desktop share/metainfo/*.metainfo.xml share/xscreensaver/config/intro.xml \
            share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/intro.png; do
  [[ -f $file ]] || fail "$file is not installed"
done
for file in "${dos_files[@]}"; do
  if [[ $3 == with-dos ]]; then
    [[ -f $file ]] || fail "$file is not installed"
  else
    [[ ! -e $file ]] || fail "$file is installed by a build without INTRO.COM"
  fi
done
for program in bin/intro bin/intro-capture bin/intro-term; do
  if readelf -S --wide "$program" | grep -qF .debug_; then
    fail "$program keeps its debugging information"
  fi
done
cd "$work"

"$install_tree" uninstall "$work/record" >/dev/null
after=$(listing "$prefix")
[[ $after == "$before" ]] || fail "the prefix differs after uninstall: $(diff <(echo "$before") <(echo "$after"))"

"$install_tree" install "$build" "$work/new" "$work/record" --strip >/dev/null
"$install_tree" uninstall "$work/record" >/dev/null
[[ ! -e $work/new ]] || fail "uninstall leaves the prefix it made: $(listing "$work/new")"

# Through the Makefile, on a build folder that make clean takes away: here a
# link to the build, which rm -rf removes and not what it points to.
ln -s "$(realpath "$build")" "$work/build"
run_make() { env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$source" BUILD="$work/build" "$@" >/dev/null; }
run_make -o build install PREFIX="$work/cleaned"
run_make clean
[[ ! -e $work/build && -d $build ]] || fail "make clean did not remove the link $work/build alone"
run_make uninstall || fail "make uninstall after make clean"
[[ ! -e $work/cleaned ]] || fail "make uninstall after make clean leaves: $(listing "$work/cleaned")"
