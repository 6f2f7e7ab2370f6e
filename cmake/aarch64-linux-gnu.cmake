# 64-bit ARM Linux (Debian arm64): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(INTRO_CROSS_TRIPLE aarch64-linux-gnu)
set(INTRO_CROSS_PROCESSOR aarch64)
set(INTRO_CROSS_FLAGS "")
set(INTRO_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
