# Linux on another processor, from this machine's Debian: clang for the
# target's triple, lld, and the target's libraries from Debian's multiarch
# packages (dpkg --add-architecture; the :arm64 or :armhf -dev packages),
# which lie beside the host's own in /usr/lib/TRIPLE. clang and lld build for
# every processor at once, so nothing conflicts with the host's compilers
# (g++-multilib, which INTRO.COM needs, stays). Included by the toolchain
# files, which set INTRO_CROSS_TRIPLE, INTRO_CROSS_PROCESSOR, INTRO_CROSS_FLAGS
# and INTRO_CROSS_QEMU. Programs are run under qemu-user, which finds the
# target's loader and libraries where multiarch put them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${INTRO_CROSS_PROCESSOR})
set(CMAKE_LIBRARY_ARCHITECTURE ${INTRO_CROSS_TRIPLE})

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${INTRO_CROSS_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${INTRO_CROSS_TRIPLE})
set(CMAKE_C_FLAGS_INIT "${INTRO_CROSS_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${INTRO_CROSS_FLAGS}")
# --as-needed, as Debian's own g++ links: a program needs only the libraries
# it calls (so the package depends on no more), not all that pkg-config names.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=lld -Wl,--as-needed")
endforeach()
find_program(INTRO_OBJCOPY NAMES llvm-objcopy-14 llvm-objcopy)
find_program(INTRO_STRIP NAMES llvm-strip-14 llvm-strip)
set(CMAKE_OBJCOPY ${INTRO_OBJCOPY} CACHE FILEPATH "objcopy for the target")
set(CMAKE_STRIP ${INTRO_STRIP} CACHE FILEPATH "strip for the target")

# Only the target's libraries and packages: the host's, in
# /usr/lib/x86_64-linux-gnu, would link but not run.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu/cmake)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${INTRO_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)

set(CMAKE_CROSSCOMPILING_EMULATOR ${INTRO_CROSS_QEMU})
