# The browser build: Debian's emscripten, as `make web` configures build/web.
# Its system libraries ship prebuilt, so nothing is fetched; the toolchain's
# optimiser runs under node and needs NODE_PATH=/usr/share/nodejs, which the
# Makefile sets for every emcc call.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Programs built for the tests run under node. (emcmake would add an option
# that node 20 rejects.)
find_program(INTRO_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${INTRO_NODE} CACHE FILEPATH "Runs the built programs" FORCE)

# Without a build type emcc leaves the output unoptimised, four times larger;
# -O3 takes 5 KB more than -Os and runs the frame twice as fast.
set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type")
