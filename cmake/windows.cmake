# Windows-only parts of the build (resources, static libraries); empty for the
# Linux build. The Windows build is a 32-bit MinGW cross-build, see
# cmake/toolchain-mingw-i686.cmake and tools/setup-windows.sh.

if(NOT WIN32)
    return()
endif()
if(NOT MINGW)
    message(FATAL_ERROR "Kestrune's Windows build is made with MinGW-w64 (cmake/toolchain-mingw-i686.cmake)")
endif()

# Debian's JUCE has no zlib, libpng or libjpeg of its own: static MinGW builds
# (zlib from libz-mingw-w64-dev, the others from tools/setup-windows.sh).
find_path(KESTRUNE_PNG_INCLUDE_DIR png.h)
find_path(KESTRUNE_JPEG_INCLUDE_DIR jpegint.h)
find_library(KESTRUNE_PNG_LIBRARY NAMES png16 png)
find_library(KESTRUNE_JPEG_LIBRARY jpeg)
find_library(KESTRUNE_Z_LIBRARY z)
foreach(_v KESTRUNE_PNG_INCLUDE_DIR KESTRUNE_JPEG_INCLUDE_DIR KESTRUNE_PNG_LIBRARY KESTRUNE_JPEG_LIBRARY KESTRUNE_Z_LIBRARY)
    if(NOT ${_v})
        message(FATAL_ERROR "${_v} not found: run tools/setup.sh --windows first")
    endif()
endforeach()
target_include_directories(kestrune_juce SYSTEM PUBLIC "${KESTRUNE_PNG_INCLUDE_DIR}" "${KESTRUNE_JPEG_INCLUDE_DIR}")
# Order matters for static archives: libpng needs zlib.
target_link_libraries(kestrune_juce PUBLIC "${KESTRUNE_PNG_LIBRARY}" "${KESTRUNE_JPEG_LIBRARY}" "${KESTRUNE_Z_LIBRARY}")

# The system libraries that the JUCE modules declare for MinGW (mingwLibs)
# come in through the module targets; these are the ones that MSVC gets from
# JUCE's #pragma comment(lib) and MinGW does not.
target_link_libraries(kestrune_juce PUBLIC
    kernel32 user32 gdi32 advapi32 shell32 comctl32 comdlg32 ole32 oleaut32 uuid
    shlwapi version winmm wininet ws2_32 imm32 rpcrt4 dxgi)

# One self-contained .exe: libgcc, libstdc++ and winpthread linked in.
target_link_options(kestrune_juce INTERFACE -static -static-libgcc -static-libstdc++)

# JUCE 7 needs Windows 7 APIs at least (it checks _WIN32_WINNT itself).
target_compile_definitions(kestrune_juce PUBLIC WINVER=0x0601 _WIN32_WINNT=0x0601)

set(KESTRUNE_WINDOWS_RESOURCE_DIR "${PROJECT_SOURCE_DIR}/src/app/windows")

# The application icon, drawn by a script rather than committed as a binary.
set(KESTRUNE_ICON "${CMAKE_BINARY_DIR}/windows/Kestrune.ico")
add_custom_command(
    OUTPUT "${KESTRUNE_ICON}"
    COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/tools/make_icon.py" "${KESTRUNE_ICON}"
    DEPENDS "${PROJECT_SOURCE_DIR}/tools/make_icon.py"
    COMMENT "Drawing the application icon"
    VERBATIM)
add_custom_target(kestrune_icon DEPENDS "${KESTRUNE_ICON}")

# kestrune_windows_executable(<target>): the resources (manifest, version,
# icon) and link options of an installer executable.
function(kestrune_windows_executable target)
    target_sources(${target} PRIVATE "${KESTRUNE_WINDOWS_RESOURCE_DIR}/Kestrune.rc")
    set_property(SOURCE "${KESTRUNE_WINDOWS_RESOURCE_DIR}/Kestrune.rc" APPEND PROPERTY OBJECT_DEPENDS
        "${KESTRUNE_ICON}" "${KESTRUNE_WINDOWS_RESOURCE_DIR}/Kestrune.manifest")
    target_include_directories(${target} PRIVATE "${CMAKE_BINARY_DIR}/windows" "${KESTRUNE_WINDOWS_RESOURCE_DIR}")
    add_dependencies(${target} kestrune_icon)
    # The release executable carries no symbols.
    target_link_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-s>)
endfunction()
