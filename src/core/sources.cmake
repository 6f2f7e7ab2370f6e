# The core's sources, listed once: the render and scene libraries of the host
# builds (desktop, capture, web, tests) and the DOS module, which compiles
# them freestanding for a 386, both read them from here. smear_decay.cpp,
# the filter form that smear_decay() takes, is apart from the rest, so that a
# build can take another (the DOS benchmark's serial program does).
set(INTRO_CORE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(INTRO_RENDER_SOURCES
    ${INTRO_CORE_DIR}/render/draw.cpp
    ${INTRO_CORE_DIR}/render/smear_decay_plain.cpp
    ${INTRO_CORE_DIR}/render/smear_decay_serial.cpp
    ${INTRO_CORE_DIR}/render/smear_decay_swar.cpp
    ${INTRO_CORE_DIR}/render/smear_decay_avx2.cpp
    ${INTRO_CORE_DIR}/render/smear_decay_sse41.cpp
    ${INTRO_CORE_DIR}/render/smear_decay_neon.cpp)
set(INTRO_FILTER_CHOICE ${INTRO_CORE_DIR}/render/smear_decay.cpp)
set(INTRO_SCENE_SOURCES
    ${INTRO_CORE_DIR}/scene/scene.cpp
    ${INTRO_CORE_DIR}/scene/intro.cpp)
