# Cross-compiling Kestrune for 32-bit Windows with Debian's MinGW-w64, for the
# presets windows-i686 and vendor (CMakePresets.json):
#   cmake --preset windows-i686
#
# The -posix compilers are named explicitly: JUCE needs std::thread and
# std::mutex, which only MinGW's posix thread model has, and Debian's default
# i686-w64-mingw32-g++ alternative points to the win32 model.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

if(NOT KESTRUNE_MINGW_TRIPLE)
    set(KESTRUNE_MINGW_TRIPLE i686-w64-mingw32)
endif()
set(CMAKE_C_COMPILER   ${KESTRUNE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESTRUNE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_ASM_COMPILER ${KESTRUNE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_RC_COMPILER  ${KESTRUNE_MINGW_TRIPLE}-windres)
set(CMAKE_AR     /usr/bin/${KESTRUNE_MINGW_TRIPLE}-ar     CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${KESTRUNE_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP  /usr/bin/${KESTRUNE_MINGW_TRIPLE}-strip  CACHE FILEPATH "")

# Static zlib comes from Debian's libz-mingw-w64-dev (in the sysroot); libpng
# and libjpeg-turbo are built by tools/lib/setup-windows.sh into .deps/mingw-i686.
string(REGEX REPLACE "-.*" "" _kestrune_mingw_arch "${KESTRUNE_MINGW_TRIPLE}")
get_filename_component(KESTRUNE_MINGW_DEPS "${CMAKE_CURRENT_LIST_DIR}/../.deps/mingw-${_kestrune_mingw_arch}" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/${KESTRUNE_MINGW_TRIPLE} "${KESTRUNE_MINGW_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
