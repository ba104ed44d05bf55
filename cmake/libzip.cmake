# libzip, the one reader of product archives (ZIP64 included): Debian's own
# on Linux, a static MinGW build of Debian's source package for Windows
# (tools/lib/setup-windows.sh), with zlib after it for the static link.

add_library(kestrune_libzip INTERFACE)
if(WIN32)
    find_path(KESTRUNE_ZIP_INCLUDE_DIR zip.h)
    find_library(KESTRUNE_ZIP_LIBRARY NAMES libzip.a)
    find_library(KESTRUNE_Z_LIBRARY NAMES libz.a)
    foreach(_v KESTRUNE_ZIP_INCLUDE_DIR KESTRUNE_ZIP_LIBRARY KESTRUNE_Z_LIBRARY)
        if(NOT ${_v})
            message(FATAL_ERROR "${_v} not found: run tools/setup.sh --windows first")
        endif()
    endforeach()
    target_include_directories(kestrune_libzip SYSTEM INTERFACE "${KESTRUNE_ZIP_INCLUDE_DIR}")
    target_link_libraries(kestrune_libzip INTERFACE "${KESTRUNE_ZIP_LIBRARY}" "${KESTRUNE_Z_LIBRARY}" advapi32)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(KESTRUNE_LIBZIP REQUIRED IMPORTED_TARGET libzip)
    target_link_libraries(kestrune_libzip INTERFACE PkgConfig::KESTRUNE_LIBZIP)
endif()
