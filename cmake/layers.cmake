# The layers that need no window, each a static library named after its
# folder in src/ and linking only the layers below it:
#   kestrune_payload   src/payload: the stream over the stored parts, the
#                      opened archive (lookups, streamed entry reads) and its
#                      directory reader, entry paths, the bundle walk, the
#                      archive layout and the vendor's check
#   kestrune_platform  src/platform: what JUCE does not answer about the system
#   kestrune_engine    src/engine: a row's plan, writing and removal, the
#                      extraction, staged whole-file writes and the space per
#                      drive; on payload and platform
# All three are built on juce_core alone. The fuzz and host-tools trees compile
# juce_core by itself for them, so that an include reaching up into the GUI
# or another layer breaks their build; the installer's trees take juce_core
# from kestrune_juce, compiled once. The layers with windows are in
# cmake/gui-layers.cmake; tests/layers/check-includes.sh holds the order.

# kestrune_add_layer(<folder> [LINKS <targets>...]): kestrune_<folder> from
# every source in src/<folder>.
function(kestrune_add_layer folder)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp" "${PROJECT_SOURCE_DIR}/src/${folder}/*.h")
    # The entry point belongs to the executables.
    list(FILTER sources EXCLUDE REGEX "/src/app/Main\\.cpp$")
    add_library(kestrune_${folder} STATIC ${sources})
    target_include_directories(kestrune_${folder} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(kestrune_${folder} PUBLIC ${ARG_LINKS} PRIVATE kestrune_warnings)
endfunction()

if(KESTRUNE_FUZZ OR KESTRUNE_HOST_TOOLS_ONLY)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(KESTRUNE_ZLIB REQUIRED IMPORTED_TARGET zlib)
    # juce_core's own sources come in through the module's INTERFACE target.
    add_library(kestrune_juce_core STATIC)
    target_link_libraries(kestrune_juce_core
        PRIVATE juce::juce_core
        PUBLIC kestrune_juce_core_settings PkgConfig::KESTRUNE_ZLIB)
    if(KESTRUNE_HOST_TOOLS_ONLY)
        target_link_libraries(kestrune_juce_core PUBLIC juce::juce_recommended_config_flags)
    endif()
    set(_kestrune_core_juce kestrune_juce_core)
else()
    set(_kestrune_core_juce kestrune_juce)
endif()

kestrune_add_layer(payload LINKS ${_kestrune_core_juce})
kestrune_add_layer(platform LINKS ${_kestrune_core_juce})
kestrune_add_layer(engine LINKS kestrune_payload kestrune_platform)
