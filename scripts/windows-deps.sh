#!/usr/bin/env bash
# The libraries the Windows programs and their tests link statically, built
# with mingw-w64 from Debian's own sources: SDL2 (video, events and game
# controllers), giflib, libpng (on mingw's zlib) from their source packages,
# GoogleTest from the host's /usr/src/googletest.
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

work=$(mktemp -d "$cache/work.XXXXXX")
trap 'rm -rf "$work"' EXIT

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

# Each build_NAME builds the source in $src into $out.

build_libsdl2() {
  # Only what a window with a keyboard and game controllers needs: no audio,
  # rumble and the like. HIDAPI reads the controllers that XInput does not.
  cross_cmake -S "$src" -B "$work/sdl2-build" -DCMAKE_INSTALL_PREFIX="$out" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_CCACHE=OFF \
    -DSDL_AUDIO=OFF -DSDL_JOYSTICK=ON -DSDL_HAPTIC=OFF -DSDL_HIDAPI=ON -DSDL_POWER=OFF \
    -DSDL_SENSOR=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF &&
    cmake --build "$work/sdl2-build" -j "$jobs" >>"$work/cmake.log" &&
    cmake --install "$work/sdl2-build" >>"$work/cmake.log"
}

build_giflib() {
  local file
  mkdir -p "$out/include" "$out/lib" "$work/giflib-build" &&
    for file in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
      x86_64-w64-mingw32-gcc-posix -O2 -c "$src/$file.c" -o "$work/giflib-build/$file.o" || return
    done &&
    x86_64-w64-mingw32-ar rcs "$out/lib/libgif.a" "$work/giflib-build"/*.o &&
    cp "$src/gif_lib.h" "$out/include/"
}

build_libpng() {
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

# Debian's source packages, unpacked in the cache by a private apt
# configuration there: the library built for each version of its source.
entries=()
for name in libsdl2 giflib libpng1.6; do
  src=$("$here/debian-source.sh" "$name" "$cache/sources" | tail -n 1)
  entry=$cache/$name-$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)-$build_hash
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
