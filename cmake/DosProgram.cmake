# add_dos_program(TARGET FILE.COM PLATFORM platform SOURCES ... [DEFINES ...]
#                 [FOLDER folder] [ANY_INSTRUCTIONS])
# Builds FILE.COM (in FOLDER, by default the current binary folder) from the
# platform's loader and a module of the given sources, whose entry is
# dos_main (see loader.asm). The module must be position-independent and,
# unless ANY_INSTRUCTIONS is given, hold only instructions that a 386 with a
# 387 has. PLATFORM names a target whose properties say what every program of
# the platform is built with (src/platform/dos sets them on dos_platform):
#   DOS_LOADER         the real-mode loader, nasm source, that the module follows
#   DOS_LOADER_DEFINES what the loader is assembled with (NAME=VALUE ...)
#   DOS_LINK_SCRIPT    the module's linker script
#   DOS_CXX_FLAGS      the module's compiler flags
#   DOS_CXX_DEPENDS    files the flags bring in (a forced header)
#   DOS_CHECK          the module check, called as check-dos-module.sh is
#   DOS_SOURCES        the platform's own sources, which a program lists
# The target gets the property DOS_PROGRAM, FILE.COM's path.
#
# dos_compile(OBJECT SOURCE PLATFORM platform [DEFINES ...] [COMMENT text])
# compiles one source as the platform's modules are compiled: the one rule
# for the modules and for the 32-bit host programs built from the same
# objects (tests/dos).

#
# The top CMakeLists.txt includes this first. It finds the tools by their
# real names: the host's own g++ (-m32) and binutils on x86, Debian's i686
# cross compiler (g++-i686-linux-gnu) elsewhere. INTRO_DOS_BUILD says whether
# INTRO.COM can be built, INTRO_NO_DOS_BUILD why not; DOS_HOST_RUNS_I386
# whether the host runs the 32-bit x86 programs built from the module's
# objects (tests/dos).
if(CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i.86)$")
  set(dos_tool_prefix "")
  set(DOS_HOST_RUNS_I386 ON)
else()
  set(dos_tool_prefix i686-linux-gnu-)
  set(DOS_HOST_RUNS_I386 OFF)
endif()
find_program(NASM nasm)
find_program(DOS_CXX ${dos_tool_prefix}g++)
find_program(DOS_LD ${dos_tool_prefix}ld)
find_program(DOS_OBJCOPY ${dos_tool_prefix}objcopy)
find_program(DOS_OBJDUMP ${dos_tool_prefix}objdump)
set(INTRO_DOS_BUILD OFF)
if(CMAKE_CROSSCOMPILING)
  set(INTRO_NO_DOS_BUILD "a cross build; the host's own build makes it")
elseif(NOT (NASM AND DOS_CXX AND DOS_LD AND DOS_OBJCOPY AND DOS_OBJDUMP))
  set(INTRO_NO_DOS_BUILD "no nasm or ${dos_tool_prefix}g++, ld, objcopy, objdump for 32-bit x86")
  if(dos_tool_prefix AND NOT DOS_CXX)
    string(APPEND INTRO_NO_DOS_BUILD " (Debian's g++-i686-linux-gnu; armhf has none)")
  endif()
else()
  set(INTRO_DOS_BUILD ON)
endif()

function(dos_compile object source)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "PLATFORM;COMMENT" "DEFINES")
  get_target_property(flags ${arg_PLATFORM} DOS_CXX_FLAGS)
  get_target_property(depends ${arg_PLATFORM} DOS_CXX_DEPENDS)
  get_filename_component(source ${source} ABSOLUTE)
  if(NOT arg_COMMENT)
    get_filename_component(arg_COMMENT ${source} NAME)
  endif()
  set(defines)
  foreach(d IN LISTS arg_DEFINES)
    list(APPEND defines -D${d})
  endforeach()
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${DOS_CXX} ${flags} ${defines} -MD -MF ${object}.d -c ${source} -o ${object}
    DEPENDS ${source} ${depends}
    DEPFILE ${object}.d
    COMMENT "${arg_COMMENT}"
    VERBATIM)
endfunction()

function(add_dos_program target file)
  cmake_parse_arguments(PARSE_ARGV 2 arg "ANY_INSTRUCTIONS" "PLATFORM;FOLDER" "SOURCES;DEFINES")
  if(NOT arg_PLATFORM)
    message(FATAL_ERROR "add_dos_program(${target}): no PLATFORM")
  endif()
  foreach(setting DOS_LOADER DOS_LOADER_DEFINES DOS_LINK_SCRIPT DOS_CHECK)
    get_target_property(${setting} ${arg_PLATFORM} ${setting})
  endforeach()
  set(ld_flags -m elf_i386 -T ${DOS_LINK_SCRIPT} --gc-sections --no-warn-rwx-segments)
  if(NOT arg_FOLDER)
    set(arg_FOLDER ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(output ${arg_FOLDER}/${file})
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}.module)
  file(MAKE_DIRECTORY ${folder})

  set(objects)
  foreach(source IN LISTS arg_SOURCES)
    get_filename_component(name ${source} NAME_WE)
    set(object ${folder}/${name}.o)
    dos_compile(${object} ${source} PLATFORM ${arg_PLATFORM} DEFINES ${arg_DEFINES} COMMENT "${file}: ${name}.cpp")
    list(APPEND objects ${object})
  endforeach()

  # Linked twice, the second time at another base, so that the check can
  # tell that the image does not depend on where it is loaded.
  set(instructions 386)
  if(arg_ANY_INSTRUCTIONS)
    set(instructions any)
  endif()
  add_custom_command(
    OUTPUT ${folder}/module.bin
    COMMAND ${DOS_LD} ${ld_flags} --defsym=module_base=0 -o ${folder}/module.elf ${objects}
    COMMAND ${DOS_LD} ${ld_flags} --defsym=module_base=0x123000 -o ${folder}/module-moved.elf ${objects}
    COMMAND ${DOS_OBJCOPY} -O binary ${folder}/module.elf ${folder}/module.bin.new
    COMMAND ${DOS_OBJCOPY} -O binary ${folder}/module-moved.elf ${folder}/module-moved.bin
    COMMAND ${DOS_CHECK} ${instructions} ${DOS_OBJDUMP} ${folder}/module.elf ${folder}/module.bin.new
            ${folder}/module-moved.bin
    COMMAND ${CMAKE_COMMAND} -E rename ${folder}/module.bin.new ${folder}/module.bin
    DEPENDS ${objects} ${DOS_LINK_SCRIPT} ${DOS_CHECK}
    COMMENT "${file}: link the module and check it"
    VERBATIM)

  set(loader_defines)
  foreach(d IN LISTS DOS_LOADER_DEFINES)
    list(APPEND loader_defines -D${d})
  endforeach()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${NASM} -f bin -w+all ${loader_defines} "-DMODULE=\"${folder}/module.bin\"" -o ${output} ${DOS_LOADER}
    DEPENDS ${DOS_LOADER} ${folder}/module.bin
    COMMENT "${file}: the loader and the module"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
  set_target_properties(${target} PROPERTIES DOS_PROGRAM ${output})
endfunction()
