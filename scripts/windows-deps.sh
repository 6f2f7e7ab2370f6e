#!/usr/bin/env bash
# The libraries the Windows programs and their tests link statically, built
# with mingw-w64 from Debian's own sources: SDL2 (video and events only),
# giflib, libpng (on mingw's zlib) from their source packages, GoogleTest
# from the host's /usr/src/googletest.
#
# usage: windows-deps.sh PREFIX
#
# Each library is built once for each version of its source and of the things
# that shape the build (this script, the toolchain file, the compilers), and
# kept in $XDG_CACHE_HOME/intro/windows-deps (~/.cache by default), outside
# any work tree, so that a fresh clone finds it. PREFIX gets a copy of them
# all; when it already holds the same ones, nothing is done.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
prefix=$(realpath -m "$1")
toolchain=$here/../cmake/mingw-w64-x86_64.cmake
jobs=${JOBS:-$(nproc)}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/intro/windows-deps

"$here/install-deps.sh" windows
mkdir -p "$cache"
# One run at a time fills the cache.
exec 9>"$cache/lock"
flock 9

# What shapes every library's build, short.
build_hash=$({
  cat "$0" "$toolchain"
  dpkg-query -W g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev
} | sha256sum | cut -c1-12)

# ---- Debian's source packages ------------------------------------------------

# A deb-src entry beside each of the machine's entries for Debian's archive, once.
source_list=/etc/apt/sources.list.d/intro-deb-src
add_source_list() {
  if [[ $(id -u) -ne 0 ]]; then
    echo "windows-deps: needs deb-src entries for apt-get source; run once as root" >&2
    exit 1
  fi
  { cat /etc/apt/sources.list.d/*.sources 2>/dev/null || true; } |
    awk -v RS= -v ORS='\n\n' '/URIs:[^\n]*debian/ && /Types:[^\n]*deb/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
      >"$source_list.new"
  mv "$source_list.new" "$source_list.sources"
  { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
    sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' >"$source_list.list"
  apt-get -o DPkg::Lock::Timeout=600 update -qq
}

# The versions of a source package that the lists name, newest first.
served_versions() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p' |
    sort -u | sort -r -V
}

if [[ -z $(served_versions libsdl2) ]]; then
  [[ -f $source_list.sources ]] || add_source_list
  [[ -n $(served_versions libsdl2) ]] || apt-get -o DPkg::Lock::Timeout=600 update -qq
fi

work=$(mktemp -d "$cache/work.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The newest version of a source package that is cached or can be had;
# prints the cache folder for it, unpacking the source into $work/NAME when
# it must be built. A version that the archive answers 404 for (the lists can
# name one that is gone) is marked and passed over from then on. When none
# can be had, the lists are brought up to date once and all are tried again.
fetch() {
  local name=$1 version entry round
  for round in first after-update; do
    for version in $(served_versions "$name"); do
      entry=$cache/$name-$version-$build_hash
      if [[ -f $entry/done ]]; then
        echo "$entry"
        return
      fi
      [[ -f $cache/unavailable/$name-$version ]] && continue
      mkdir -p "$work/$name"
      if (cd "$work/$name" && apt-get source -qq "$name=$version" >"$work/$name.log" 2>&1); then
        echo "$entry"
        return
      fi
      echo "windows-deps: $name $version could not be had; trying an older one" >&2
      if grep -q ' 404 ' "$work/$name.log"; then
        mkdir -p "$cache/unavailable"
        touch "$cache/unavailable/$name-$version"
      fi
      rm -rf "${work:?}/$name"
    done
    [[ $round == first ]] && apt-get -o DPkg::Lock::Timeout=600 update -qq >&2
  done
  echo "windows-deps: no version of the source package $name could be had; see $work/$name.log" >&2
  trap - EXIT
  exit 1
}

source_dir() {
  find "$work/$1" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

cross_cmake() {
  cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release "$@" >>"$work/cmake.log"
}

# install_into ENTRY BUILD-COMMANDS...: runs them with $out set to a fresh
# folder, which becomes ENTRY when they succeed.
install_into() {
  local entry=$1
  shift
  out=$entry.new
  rm -rf "$out"
  mkdir -p "$out"
  if ! "$@"; then
    echo "windows-deps: building $(basename "$entry") failed; the log: $work/cmake.log" >&2
    trap - EXIT
    exit 1
  fi
  touch "$out/done"
  rm -rf "$entry"
  mv "$out" "$entry"
}

# ---- The libraries -----------------------------------------------------------

build_libsdl2() {
  local src
  src=$(source_dir libsdl2)
  # Only what a window with a keyboard needs: no audio, joysticks and the like.
  cross_cmake -S "$src" -B "$work/sdl2-build" -DCMAKE_INSTALL_PREFIX="$out" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_CCACHE=OFF \
    -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_POWER=OFF \
    -DSDL_SENSOR=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF &&
    cmake --build "$work/sdl2-build" -j "$jobs" >>"$work/cmake.log" &&
    cmake --install "$work/sdl2-build" >>"$work/cmake.log"
}

build_giflib() {
  local src file
  src=$(source_dir giflib)
  mkdir -p "$out/include" "$out/lib" "$work/giflib-build" &&
    for file in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
      x86_64-w64-mingw32-gcc-posix -O2 -c "$src/$file.c" -o "$work/giflib-build/$file.o" || return
    done &&
    x86_64-w64-mingw32-ar rcs "$out/lib/libgif.a" "$work/giflib-build"/*.o &&
    cp "$src/gif_lib.h" "$out/include/"
}

build_libpng() {
  local src
  src=$(source_dir libpng1.6)
  cross_cmake -S "$src" -B "$work/libpng-build" -DCMAKE_INSTALL_PREFIX="$out" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
    -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a &&
    cmake --build "$work/libpng-build" -j "$jobs" >>"$work/cmake.log" &&
    cmake --install "$work/libpng-build" >>"$work/cmake.log"
}

build_googletest() {
  cross_cmake -S /usr/src/googletest -B "$work/googletest-build" -DCMAKE_INSTALL_PREFIX="$out" \
    -DBUILD_GMOCK=OFF &&
    cmake --build "$work/googletest-build" -j "$jobs" >>"$work/cmake.log" &&
    cmake --install "$work/googletest-build" >>"$work/cmake.log"
}

entries=()
for name in libsdl2 giflib libpng1.6; do
  entry=$(fetch "$name")
  if [[ ! -f $entry/done ]]; then
    echo "windows-deps: building $(basename "$entry")" >&2
    start=$SECONDS
    install_into "$entry" "build_${name%1.6}"
    echo "windows-deps: built in $((SECONDS - start)) s" >&2
  fi
  entries+=("$entry")
done
entry=$cache/googletest-$(dpkg-query -W -f='${Version}' googletest)-$build_hash
if [[ ! -f $entry/done ]]; then
  echo "windows-deps: building $(basename "$entry")" >&2
  start=$SECONDS
  install_into "$entry" build_googletest
  echo "windows-deps: built in $((SECONDS - start)) s" >&2
fi
entries+=("$entry")

# Entries that no run has used for a month (older versions, older scripts) go.
touch "${entries[@]/%//used}"
for old in "$cache"/*/used; do
  [[ -n $(find "$old" -mtime +30) ]] && rm -rf "$(dirname "$old")"
done

# ---- The copy in PREFIX ------------------------------------------------------

stamp=$(printf '%s\n' "${entries[@]}")
if [[ -f $prefix/entries && $(cat "$prefix/entries") == "$stamp" ]]; then
  exit 0
fi
rm -rf "$prefix"
mkdir -p "$prefix"
for entry in "${entries[@]}"; do
  # New times: whatever was built on another copy is out of date.
  cp -R "$entry"/. "$prefix"/
done
rm -f "$prefix/done" "$prefix/used"
echo "$stamp" >"$prefix/entries"
