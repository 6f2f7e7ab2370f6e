# 32-bit ARM Linux (Debian armhf): ARMv7 with Thumb-2 and VFPv3-D16, Debian's
# baseline, where NEON is optional and chosen at run time.
set(INTRO_CROSS_TRIPLE arm-linux-gnueabihf)
set(INTRO_CROSS_PROCESSOR armv7l)
set(INTRO_CROSS_FLAGS "-march=armv7-a -mthumb -mfpu=vfpv3-d16 -mfloat-abi=hard")
set(INTRO_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
