# JUCE 7.0.5 modules from Debian's juce-modules-source, unpacked by
# tools/setup.sh into .deps/juce. The modules are copied into the build tree
# and the changes in cmake/patches are applied there, so the unpacked package
# stays pristine and every build tree compiles JUCE once. Each change mends
# something that fails with this JUCE, or keeps half a megabyte or more out
# of the shipped exe or of its memory; its header says which.

set(KESTRUNE_JUCE_ROOT "${PROJECT_SOURCE_DIR}/.deps/juce" CACHE PATH "Unpacked juce-modules-source packages")
set(_juce_cmake_dir "${KESTRUNE_JUCE_ROOT}/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5")
set(_juce_modules_src "${KESTRUNE_JUCE_ROOT}/usr/share/juce/modules")

if(NOT EXISTS "${_juce_cmake_dir}/JUCEModuleSupport.cmake")
    message(FATAL_ERROR "JUCE not found in ${KESTRUNE_JUCE_ROOT}: run tools/setup.sh first")
endif()

set(KESTRUNE_JUCE_MODULES juce_core juce_events juce_data_structures juce_graphics juce_gui_basics)

# cmake/patches/series names the changes in the order they are applied; a
# change that builds on another comes after it and says so there. A .patch
# that the list does not name, or a name without its file, stops the
# configure step: no change is applied, or left out, by accident.
set(_juce_patch_dir "${PROJECT_SOURCE_DIR}/cmake/patches")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_juce_patch_dir}/series")
file(STRINGS "${_juce_patch_dir}/series" _juce_series_lines)
set(_juce_patches "")
foreach(_line IN LISTS _juce_series_lines)
    string(REGEX REPLACE "#.*" "" _line "${_line}")
    string(STRIP "${_line}" _line)
    if(_line STREQUAL "")
        continue()
    endif()
    if(NOT EXISTS "${_juce_patch_dir}/${_line}")
        message(FATAL_ERROR "cmake/patches/series names ${_line}, which is not in cmake/patches")
    endif()
    if("${_juce_patch_dir}/${_line}" IN_LIST _juce_patches)
        message(FATAL_ERROR "cmake/patches/series names ${_line} twice")
    endif()
    list(APPEND _juce_patches "${_juce_patch_dir}/${_line}")
endforeach()
file(GLOB _juce_patch_files CONFIGURE_DEPENDS "${_juce_patch_dir}/*.patch")
foreach(_p IN LISTS _juce_patch_files)
    if(NOT _p IN_LIST _juce_patches)
        get_filename_component(_name "${_p}" NAME)
        message(FATAL_ERROR "cmake/patches/${_name} is not named in cmake/patches/series")
    endif()
endforeach()
set(_juce_stamp_text "")
foreach(_p IN LISTS _juce_patches)
    file(SHA256 "${_p}" _h)
    string(APPEND _juce_stamp_text "${_p} ${_h}\n")
endforeach()

set(JUCE_MODULES_DIR "${CMAKE_BINARY_DIR}/juce-modules")
set(_juce_stamp "${JUCE_MODULES_DIR}/.kestrune-patches")
set(_old_stamp "")
if(EXISTS "${_juce_stamp}")
    file(READ "${_juce_stamp}" _old_stamp)
endif()

if(NOT _old_stamp STREQUAL _juce_stamp_text OR NOT EXISTS "${JUCE_MODULES_DIR}/juce_core")
    file(REMOVE_RECURSE "${JUCE_MODULES_DIR}")
    foreach(_m IN LISTS KESTRUNE_JUCE_MODULES)
        file(COPY "${_juce_modules_src}/${_m}" DESTINATION "${JUCE_MODULES_DIR}")
    endforeach()
    find_program(PATCH_EXECUTABLE patch REQUIRED)
    foreach(_p IN LISTS _juce_patches)
        execute_process(COMMAND "${PATCH_EXECUTABLE}" -p1 --forward --fuzz=0 --quiet -i "${_p}"
                        WORKING_DIRECTORY "${JUCE_MODULES_DIR}"
                        RESULT_VARIABLE _rc)
        if(NOT _rc EQUAL 0)
            message(FATAL_ERROR "Could not apply ${_p} to the JUCE modules")
        endif()
    endforeach()
    # file(COPY) keeps the package's old file times: without a touch, a
    # patch taken away would leave the objects built with it up to date.
    file(GLOB_RECURSE _juce_copied "${JUCE_MODULES_DIR}/*")
    file(TOUCH_NOCREATE ${_juce_copied})
    file(WRITE "${_juce_stamp}" "${_juce_stamp_text}")
endif()

set(JUCE_MODULES_DIR "${JUCE_MODULES_DIR}" CACHE INTERNAL "The path to JUCE modules")
include("${_juce_cmake_dir}/JUCEModuleSupport.cmake")
include("${_juce_cmake_dir}/JUCEUtils.cmake")

foreach(_m IN LISTS KESTRUNE_JUCE_MODULES)
    juce_add_module("${JUCE_MODULES_DIR}/${_m}" ALIAS_NAMESPACE juce)
endforeach()

# Programs that need juce_core alone (the archive check built for the build
# machine of a cross build, the fuzzer) compile it with these settings.
add_library(kestrune_juce_core_settings INTERFACE)
target_compile_definitions(kestrune_juce_core_settings INTERFACE
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1 JUCE_MODULE_AVAILABLE_juce_core=1
    JUCE_STANDALONE_APPLICATION=1 JUCE_USE_CURL=0 NDEBUG=1)
target_include_directories(kestrune_juce_core_settings SYSTEM INTERFACE "${JUCE_MODULES_DIR}")

# The fuzz tree compiles only juce_core, itself, with the sanitizers (see
# cmake/fuzz.cmake); the patched copy above is all it takes from here.
if(KESTRUNE_FUZZ)
    return()
endif()

# Debian's JUCE carries no zlib, libpng or libjpeg of its own: link the
# system's (static MinGW builds for Windows, see cmake/windows.cmake).
if(NOT WIN32)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(KESTRUNE_IMAGE_LIBS REQUIRED IMPORTED_TARGET zlib libpng libjpeg)
endif()

# The JUCE modules are compiled once, here, into a static library that every
# target of ours links (the modules are INTERFACE libraries that would
# otherwise compile into each consumer).
add_library(kestrune_juce STATIC)
target_link_libraries(kestrune_juce
    PRIVATE juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics juce::juce_gui_basics
    PUBLIC juce::juce_recommended_config_flags)
set(_juce_defs
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_STANDALONE_APPLICATION=1
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_USE_XSHM=1
    $<IF:$<CONFIG:Debug>,DEBUG=1,NDEBUG=1>)
target_compile_definitions(kestrune_juce PUBLIC ${_juce_defs})
foreach(_m IN LISTS KESTRUNE_JUCE_MODULES)
    target_compile_definitions(kestrune_juce PUBLIC JUCE_MODULE_AVAILABLE_${_m}=1)
endforeach()
target_include_directories(kestrune_juce SYSTEM PUBLIC "${JUCE_MODULES_DIR}")
if(NOT WIN32)
    target_link_libraries(kestrune_juce PUBLIC PkgConfig::KESTRUNE_IMAGE_LIBS)
endif()
