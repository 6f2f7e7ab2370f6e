#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, where missing.
# As root it runs apt-get; otherwise it names what to install and stops.
# Without arguments, what the programs need to build and run (make run);
# arguments name more groups: build (the whole build: make), test (make
# test), dosbox, bench, arm, arm-bench, fuzz, arm64-fuzz, web, windows,
# package, package-test.
# apt's own output is shown only when it fails.
set -euo pipefail

# The major version of the clang++ that the build runs, or else of the clang
# that Debian's clang package brings; empty where neither can be told yet.
clang_version() {
  if command -v clang++ >/dev/null; then
    clang++ -dumpversion | cut -d. -f1
  else
    apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1
  fi
}

# clang with libFuzzer and the sanitizers' runtime of its own version, for the
# host or, with an architecture suffix (:arm64), for another; where the version
# shows only once clang is installed, a second pass adds the runtime.
add_clang_runtime() {
  local clang
  clang=$(clang_version)
  packages+=(clang ${clang:+"libclang-rt-$clang-dev$1"})
  [[ -n $clang ]] || again=true
}

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libx11-dev                 # intro
  libwayland-dev                         # its software path's shared memory on Wayland
  libgif-dev libpng-dev                  # intro-capture
  libchafa-dev                           # intro-term
)
# INTRO.COM's 32-bit x86 compiler: the host's own g++ with its multilib on
# x86, Debian's i686 cross compiler elsewhere; armhf has none (the build then
# leaves INTRO.COM out).
host_arch=$(dpkg --print-architecture 2>/dev/null || echo unknown)
case "$host_arch" in
  amd64 | i386) dos_compiler=(g++-multilib) ;;
  armhf) dos_compiler=() ;;
  *) dos_compiler=(g++-i686-linux-gnu) ;;
esac
# The ARM cross builds' libraries, beside the host's (multiarch).
arm_architectures=(arm64 armhf)
arm_libraries=(libstdc++-12-dev libsdl2-dev libx11-dev libwayland-dev libgif-dev libpng-dev libchafa-dev
               libgtest-dev libgmock-dev libbenchmark-dev libgl1-mesa-dri libglx-mesa0)
for group in "$@"; do
  case "$group" in
    # The tests, INTRO.COM (a 32-bit g++ and nasm) and the icons.
    build) packages+=(libgtest-dev libgmock-dev python3 nasm "${dos_compiler[@]}" imagemagick) ;;
    # The programs under Xvfb and Wayland, on OpenGL's llvmpipe for the GPU
    # path, under memcheck, and INTRO.COM in DOSBox.
    test) packages+=(clang-format xvfb xdotool imagemagick python3 libglx-mesa0 libgl1-mesa-dri valgrind dosbox
                   sway grim wtype ffmpeg # Wayland: a headless compositor, screenshots, keys; video
                   tmux xterm foot kitty openssh-server) ;; # intro-term in its terminals, and over SSH by hand
    dosbox) packages+=(dosbox) ;; # make dos-run
    bench) packages+=(libbenchmark-dev) ;;
    fuzz) add_clang_runtime "" ;;
    arm-bench) packages+=(dpkg-dev libglib2.0-dev) ;; # qemu's insn plugin, built from its Debian source
    arm64-fuzz) add_clang_runtime :arm64 ;;
    web) packages+=(emscripten nodejs chromium python3) ;; # the web page, its tests in headless Chromium
    # The Windows build (scripts/windows-deps.sh), its tests under Wine, its zip.
    windows) packages+=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev ninja-build wine wine64 zip unzip groff-base) ;;
    package) packages+=(dpkg-dev) ;; # make package: dpkg-deb, dpkg-shlibdeps
    # Its test: the checkers, man and gdb to find the installed manual and symbols.
    package-test) packages+=(lintian desktop-file-utils appstream man-db gdb imagemagick binutils) ;;
    # make arm64, make armhf: clang and lld build for any processor, so
    # nothing conflicts with g++-multilib (cmake/linux-cross.cmake); qemu-user
    # runs the programs, through binfmt_misc where one starts another
    # (scripts/qemu-binfmt.sh).
    arm)
      packages+=(clang lld llvm qemu-user qemu-user-binfmt dpkg-dev)
      for a in "${arm_architectures[@]}"; do
        [[ $a == "$host_arch" ]] || packages+=("${arm_libraries[@]/%/:$a}")
      done ;;
    *) echo "install-deps: unknown group '$group'" >&2; exit 2 ;;
  esac
done

# Elsewhere the packages have other names: the README lists what to install.
if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  echo "install-deps: not a Debian system, so nothing is installed; the README says what the build needs" >&2
  exit 0
fi

# Where the ARM libraries are asked for, dpkg must first know the architectures.
new_architectures=()
if [[ " $* " == *" arm "* ]]; then
  for a in "${arm_architectures[@]}"; do
    [[ $a == "$host_arch" ]] || dpkg --print-foreign-architectures | grep -qx "$a" || new_architectures+=("$a")
  done
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 && ${#new_architectures[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  for a in "${new_architectures[@]}"; do echo "add the architecture with: sudo dpkg --add-architecture $a" >&2; done
  echo "missing packages: ${missing[*]}" >&2
  echo "install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
for a in "${new_architectures[@]}"; do dpkg --add-architecture "$a"; done
export DEBIAN_FRONTEND=noninteractive
echo "install-deps: installing ${missing[*]}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Another apt may hold the lock for a while; wait for it rather than fail.
if ! { apt-get -o DPkg::Lock::Timeout=600 update -qq &&
       apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"; } \
     </dev/null >"$log" 2>&1; then
  cat "$log" >&2
  echo "install-deps: apt-get failed; its output is above" >&2
  exit 1
fi
echo "install-deps: done"
if [[ -n ${again:-} && -z ${INSTALL_DEPS_AGAIN:-} ]]; then
  INSTALL_DEPS_AGAIN=1 exec "$0" "$@"
fi
