# What a desktop needs besides the programs and their manuals (menu entries,
# icons, AppStream metadata), and the target `deb`, which builds the Debian
# package from all of it (scripts/make-deb.sh).
#
# The version is project(VERSION) alone; the package's is that with the
# Debian revision below, and packaging/changelog must begin with an entry for
# it, whose date is the release's in the AppStream metadata.
include(GNUInstallDirs)

set(INTRO_DEB_REVISION 1)
set(INTRO_DEB_VERSION ${PROJECT_VERSION}-${INTRO_DEB_REVISION})
# AppStream wants a reverse-DNS id, from a domain the project controls.
set(INTRO_APPSTREAM_ID org.introscreen.intro)

set(changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} changelog_top LIMIT_COUNT 1)
file(STRINGS ${changelog} changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^intro \\(${INTRO_DEB_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog does not begin with an entry for intro (${INTRO_DEB_VERSION}): "
                      "add one for the version of project() in CMakeLists.txt")
endif()
if(NOT changelog_trailer MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "packaging/changelog: no date in the first entry's last line")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1")
string(REGEX REPLACE "^(.)$" "0\\1" month ${month})
string(REGEX REPLACE "^(.)$" "0\\1" day ${day})
set(INTRO_RELEASE_DATE ${year}-${month}-${day})

# The manuals' title lines name the version and the release's date too.
foreach(manual intro.6 intro-dos.6 intro-capture.1 intro-term.6)
  file(STRINGS ${PROJECT_SOURCE_DIR}/docs/${manual} manual_title LIMIT_COUNT 1)
  if(NOT manual_title MATCHES " ${INTRO_RELEASE_DATE} \"intro ${PROJECT_VERSION}\"")
    message(FATAL_ERROR "docs/${manual}: its .TH line does not name ${INTRO_RELEASE_DATE}, the date of "
                        "packaging/changelog's first entry, and intro ${PROJECT_VERSION}, the version of project()")
  endif()
endforeach()

# The icons: one frame of the intro where its text reads, written by
# intro-capture at the 4:3 shape it is shown at. From 48 pixels up, the whole
# frame, on black above and below; at 16 and 32, where the text's letters and
# the field's blobs would be noise, its middle square simplified: each row
# averaged over eighths of the width, which leaves an even teal field crossed
# by the bright bands of the scrolling lines.
find_program(IMAGEMAGICK NAMES convert magick REQUIRED)
set(icon_frame 60)
set(icon_sizes 16 32 48 64 128 256)
set(icon_folder ${CMAKE_BINARY_DIR}/icons)
set(icons)
set(icon_commands)
foreach(size IN LISTS icon_sizes)
  if(size LESS 48)
    set(shape -gravity center -crop 1200x1200+0+0 +repage -resize 300x300 -blur 0x2
              -filter box -resize 8x${size}! -filter triangle -resize ${size}x${size}! -level 10%,70%)
  else()
    math(EXPR height "${size} * 3 / 4")
    set(shape -resize ${size}x${height}! -background black -gravity center -extent ${size}x${size})
  endif()
  list(APPEND icons ${icon_folder}/${size}/intro.png)
  list(APPEND icon_commands
       COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_folder}/${size}
       COMMAND ${IMAGEMAGICK} ${icon_folder}/frame-00000.png ${shape} -strip ${icon_folder}/${size}/intro.png)
endforeach()
add_custom_command(
  OUTPUT ${icons}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_folder}
  COMMAND intro-capture --format png --skip ${icon_frame} --frames 1 --scale aspect -o ${icon_folder}/frame
  ${icon_commands}
  DEPENDS intro-capture ${PROJECT_SOURCE_DIR}/cmake/Package.cmake
  COMMENT "The icons, from frame ${icon_frame}"
  VERBATIM)
add_custom_target(intro_icons ALL DEPENDS ${icons})
foreach(size IN LISTS icon_sizes)
  install(FILES ${icon_folder}/${size}/intro.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# intro-dos's entry shows only where DOSBox is installed (TryExec).
install(FILES ${PROJECT_SOURCE_DIR}/docs/intro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
if(INTRO_DOS_FILES)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/intro-dos.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()
configure_file(${PROJECT_SOURCE_DIR}/docs/intro.metainfo.xml.in ${CMAKE_BINARY_DIR}/${INTRO_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${INTRO_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# build/intro_VERSION_ARCH.deb: everything `make install` installs, under /usr.
# A cross build's is the target's Debian architecture (arm64 for
# aarch64-linux-gnu), its programs read by the target's objcopy and strip.
if(CMAKE_CROSSCOMPILING)
  set(deb_arch_command dpkg-architecture -t${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH)
else()
  set(deb_arch_command dpkg --print-architecture)
endif()
execute_process(COMMAND ${deb_arch_command} OUTPUT_VARIABLE deb_arch OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE no_dpkg ERROR_QUIET)
if(NOT no_dpkg)
  set(INTRO_DEB ${CMAKE_BINARY_DIR}/intro_${INTRO_DEB_VERSION}_${deb_arch}.deb)
  add_custom_target(deb
    COMMAND ${CMAKE_COMMAND} -E env OBJCOPY=${CMAKE_OBJCOPY} STRIP=${CMAKE_STRIP}
            ${PROJECT_SOURCE_DIR}/scripts/make-deb.sh ${CMAKE_BINARY_DIR} ${INTRO_DEB} ${INTRO_DEB_VERSION}
            ${deb_arch} ${PROJECT_SOURCE_DIR}/packaging
    COMMENT "The Debian package ${INTRO_DEB}"
    VERBATIM)
  add_dependencies(deb intro intro-capture intro_icons)
  if(TARGET intro-term)
    add_dependencies(deb intro-term)
  endif()
  if(TARGET intro_com)
    add_dependencies(deb intro_com)
  endif()
endif()
