# Windows-only parts of the build (resources, static libraries); empty for the
# Linux build. The Windows build is a 32-bit MinGW cross-build, see
# cmake/toolchain-mingw-i686.cmake and tools/lib/setup-windows.sh.

if(NOT WIN32)
    return()
endif()
if(NOT MINGW)
    message(FATAL_ERROR "Kestrune's Windows build is made with MinGW-w64 (cmake/toolchain-mingw-i686.cmake)")
endif()

# Debian's JUCE has no zlib, libpng or libjpeg of its own: static MinGW builds
# (zlib from libz-mingw-w64-dev, the others from tools/lib/setup-windows.sh).
find_path(KESTRUNE_PNG_INCLUDE_DIR png.h)
find_path(KESTRUNE_JPEG_INCLUDE_DIR jpegint.h)
find_library(KESTRUNE_PNG_LIBRARY NAMES libpng16.a libpng.a)
find_library(KESTRUNE_JPEG_LIBRARY NAMES libjpeg.a)
find_library(KESTRUNE_Z_LIBRARY NAMES libz.a)
foreach(_v KESTRUNE_PNG_INCLUDE_DIR KESTRUNE_JPEG_INCLUDE_DIR KESTRUNE_PNG_LIBRARY KESTRUNE_JPEG_LIBRARY KESTRUNE_Z_LIBRARY)
    if(NOT ${_v})
        message(FATAL_ERROR "${_v} not found: run tools/setup.sh --windows first")
    endif()
endforeach()
target_include_directories(kestrune_juce SYSTEM PUBLIC "${KESTRUNE_PNG_INCLUDE_DIR}" "${KESTRUNE_JPEG_INCLUDE_DIR}")
# Order matters for static archives: libpng needs zlib.
target_link_libraries(kestrune_juce PUBLIC "${KESTRUNE_PNG_LIBRARY}" "${KESTRUNE_JPEG_LIBRARY}" "${KESTRUNE_Z_LIBRARY}")

# The system DLLs in the import table are loaded before any of our code runs,
# from the program's own folder first unless they are KnownDLLs. An elevated
# installer typically runs from the Downloads folder, where a page can have
# dropped a version.dll or winmm.dll: those DLLs are delay-loaded instead, so
# that they load on first use, after platform::restrictDllSearchPath() has
# limited the search to System32. comdlg32, oleaut32 and ws2_32 are
# KnownDLLs, delay-loaded only for the start: comdlg32 is needed when a folder
# chooser first opens, and loading it brings winspool (and under Wine a
# search for libcups); nothing calls the other two before the window shows,
# so the launch need not wait for them. The import table
# keeps only KnownDLLs (kernel32, user32, gdi32, advapi32, shell32, ole32,
# shlwapi, imm32, rpcrt4, msvcrt) and comctl32, which the manifest redirects
# to the side-by-side assembly in WinSxS.
set(KESTRUNE_DELAY_LOADED_DLLS version winmm wininet dxgi wsock32 comdlg32 oleaut32 ws2_32)
set(KESTRUNE_SYSTEM_LIBS
    kernel32 user32 gdi32 advapi32 shell32 comctl32 ole32 uuid
    shlwapi imm32 rpcrt4)

find_program(KESTRUNE_DLLTOOL NAMES ${KESTRUNE_MINGW_TRIPLE}-dlltool REQUIRED)
find_program(KESTRUNE_NM NAMES ${KESTRUNE_MINGW_TRIPLE}-nm REQUIRED)
if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
    message(FATAL_ERROR "Kestrune.exe is a 32-bit program: use cmake/toolchain-mingw-i686.cmake")
endif()
# 32-bit C names carry a leading underscore, import slots "__imp_" before it.
set(_dlltool_machine i386)
set(_import_prefix "__imp__")
set(_symbol_prefix "_")

# Delay-import libraries made from the toolchain's import libraries: a .def
# of every function the import library names, then dlltool --output-delaylib.
# The helper they call, __delayLoadHelper2, is in MinGW-w64's libmingwex.
#
# Code compiled against the system headers calls these functions through
# their import slot (__imp__timeGetTime@0), whose first value is the address
# of the stub that loads the DLL. The i686 linker treats a stub that nothing
# names directly like an unused import thunk and discards it, which leaves
# the slot 0: the program then calls address 0 on first use, before WinMain
# for timeGetTime. Every stub is therefore named with "-u" in a response file
# that each executable's link reads, and every slot of the linked exe is
# checked to point to its stub afterwards (kestrune_windows_executable).
set(_delay_dir "${CMAKE_BINARY_DIR}/windows/delayimp")
file(MAKE_DIRECTORY "${_delay_dir}")
set(KESTRUNE_DELAY_LIBS "")
set(KESTRUNE_DELAY_STUBS_OPTIONS "${_delay_dir}/delay_stubs.rsp")
set(_stubs_options "")
foreach(_dll IN LISTS KESTRUNE_DELAY_LOADED_DLLS)
    find_library(KESTRUNE_IMPLIB_${_dll} NAMES lib${_dll}.a)
    if(NOT KESTRUNE_IMPLIB_${_dll})
        message(FATAL_ERROR "No import library for ${_dll}.dll in the MinGW sysroot")
    endif()
    execute_process(COMMAND "${KESTRUNE_NM}" -g --defined-only "${KESTRUNE_IMPLIB_${_dll}}"
                    OUTPUT_VARIABLE _symbols RESULT_VARIABLE _rc ERROR_QUIET)
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "${KESTRUNE_NM} failed on ${KESTRUNE_IMPLIB_${_dll}}")
    endif()
    string(REGEX MATCHALL " I ${_import_prefix}[^\n]+" _imports "${_symbols}")
    set(_def "LIBRARY ${_dll}.dll\nEXPORTS\n")
    foreach(_i IN LISTS _imports)
        string(REPLACE " I ${_import_prefix}" "" _name "${_i}")
        string(APPEND _def "${_name}\n")
        string(APPEND _stubs_options "-u ${_symbol_prefix}${_name}\n")
    endforeach()
    set(_lib "${_delay_dir}/lib${_dll}_delay.a")
    if(NOT EXISTS "${_lib}" OR "${KESTRUNE_IMPLIB_${_dll}}" IS_NEWER_THAN "${_lib}")
        file(WRITE "${_delay_dir}/${_dll}.def" "${_def}")
        execute_process(COMMAND "${KESTRUNE_DLLTOOL}" -m ${_dlltool_machine} -k -d "${_delay_dir}/${_dll}.def"
                                -D ${_dll}.dll -y "${_lib}"
                        WORKING_DIRECTORY "${_delay_dir}" RESULT_VARIABLE _rc)
        if(NOT _rc EQUAL 0)
            message(FATAL_ERROR "Could not make the delay-import library for ${_dll}.dll")
        endif()
    endif()
    list(APPEND KESTRUNE_DELAY_LIBS "${_lib}")
endforeach()
file(CONFIGURE OUTPUT "${KESTRUNE_DELAY_STUBS_OPTIONS}" CONTENT "${_stubs_options}" @ONLY)

# The JUCE modules name these DLLs among their mingwLibs: take them out there,
# or the ordinary import libraries could win over the delay-import ones.
foreach(_m IN LISTS KESTRUNE_JUCE_MODULES)
    get_target_property(_libs ${_m} INTERFACE_LINK_LIBRARIES)
    if(_libs)
        list(REMOVE_ITEM _libs ${KESTRUNE_DELAY_LOADED_DLLS})
        set_target_properties(${_m} PROPERTIES INTERFACE_LINK_LIBRARIES "${_libs}")
    endif()
endforeach()
target_link_libraries(kestrune_juce PUBLIC ${KESTRUNE_DELAY_LIBS} ${KESTRUNE_SYSTEM_LIBS})
target_link_options(kestrune_juce INTERFACE "-Wl,@${KESTRUNE_DELAY_STUBS_OPTIONS}")

# One self-contained .exe: libgcc, libstdc++ and winpthread linked in.
target_link_options(kestrune_juce INTERFACE -static -static-libgcc -static-libstdc++)

# No window is an OLE drop target: the installer takes no dropped files, and
# under Wine registering one marshals it through COM, which holds another
# megabyte of memory (bench/RESULTS.md). cmake/patches/no-file-drop-target.patch.
target_compile_definitions(kestrune_juce PUBLIC JUCE_NO_FILE_DROP_TARGET=1)

# The 1 ms timer period JUCE would ask for during static initialisation is
# asked for by the application once its window shows
# (platform::useFineTimerResolution).
target_compile_definitions(kestrune_juce PUBLIC JUCE_WIN32_TIMER_PERIOD=0)

# The installer supports Windows 7 and later: its API is declared (JUCE
# would settle for Vista's under MinGW).
target_compile_definitions(kestrune_juce PUBLIC WINVER=0x0601 _WIN32_WINNT=0x0601)

set(KESTRUNE_WINDOWS_RESOURCE_DIR "${PROJECT_SOURCE_DIR}/src/app/windows")

# The application icon, drawn by a script rather than committed as a binary.
set(KESTRUNE_ICON "${CMAKE_BINARY_DIR}/windows/Kestrune.ico")
add_custom_command(
    OUTPUT "${KESTRUNE_ICON}"
    COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/cmake/scripts/make_icon.py" "${KESTRUNE_ICON}"
    DEPENDS "${PROJECT_SOURCE_DIR}/cmake/scripts/make_icon.py"
    COMMENT "Drawing the application icon"
    VERBATIM)
add_custom_target(kestrune_icon DEPENDS "${KESTRUNE_ICON}")

# kestrune_windows_executable(<target>): the resources (manifest, version,
# icon) and link options of an installer executable.
function(kestrune_windows_executable target)
    target_sources(${target} PRIVATE "${KESTRUNE_WINDOWS_RESOURCE_DIR}/Kestrune.rc")
    set_property(SOURCE "${KESTRUNE_WINDOWS_RESOURCE_DIR}/Kestrune.rc" APPEND PROPERTY OBJECT_DEPENDS
        "${KESTRUNE_ICON}" "${KESTRUNE_GENERATED_DIR}/Kestrune.manifest" "${KESTRUNE_GENERATED_DIR}/KestruneVersion.h")
    target_include_directories(${target} PRIVATE "${CMAKE_BINARY_DIR}/windows" "${KESTRUNE_GENERATED_DIR}" "${KESTRUNE_WINDOWS_RESOURCE_DIR}")
    add_dependencies(${target} kestrune_icon)
    # The release executable carries no symbols.
    target_link_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-s>)
    # Every section's bytes start on a page of the file. Wine maps such a
    # section from the file and reads any other one into private memory.
    target_link_options(${target} PRIVATE -Wl,--file-alignment,4096)
    # A delay-load stub the linker dropped leaves a call to address 0: the
    # link fails instead of the program at its start.
    set(_map "${CMAKE_CURRENT_BINARY_DIR}/${target}.map")
    target_link_options(${target} PRIVATE "-Wl,-Map,${_map}")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/cmake/scripts/check_delay_slots.py" "${_map}" "$<TARGET_FILE:${target}>"
        VERBATIM)
endfunction()

# The programs that tests/wine/run-wine-tests.sh runs under Wine to show that
# a DLL planted beside the installer is not loaded: the installer's own
# restrictDllSearchPath() in a small probe, and a fake DLL that leaves a mark.
add_executable(kestrune_dll_search_probe
    "${PROJECT_SOURCE_DIR}/tests/wine/dll_search_probe.cpp"
    "${PROJECT_SOURCE_DIR}/src/platform/DllSearchPathWindows.cpp")
target_link_options(kestrune_dll_search_probe PRIVATE -municode -static)
add_library(kestrune_planted_dll MODULE "${PROJECT_SOURCE_DIR}/tests/wine/planted_dll.cpp")
target_link_options(kestrune_planted_dll PRIVATE -static)
set_target_properties(kestrune_dll_search_probe kestrune_planted_dll PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests/wine"
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests/wine"
    PREFIX "")
