# The layers that need no window: payload, platform and engine, each a
# static library named after its folder in src/ and linking only the layers
# below it (the README's layout table says what each holds). All three are
# built on juce_core alone. The fuzz and host-tools trees compile juce_core by
# itself for them, so that an include reaching up into the GUI or another
# layer breaks their build; the installer's trees take juce_core from
# kestrune_juce, compiled once. The layers with windows are in
# cmake/gui-layers.cmake. The links declared here are the order:
# tests/layers/check-includes.sh reads them (kestrune_write_layer_links).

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
    kestrune_record_layer(${folder} kestrune_${folder})
endfunction()

# kestrune_record_layer(<folder> <target>): <target> is what src/<folder>
# compiles into; its links are that folder's place in the layers.
function(kestrune_record_layer folder target)
    set_property(GLOBAL APPEND PROPERTY KESTRUNE_LAYER_FOLDERS ${folder})
    set_property(GLOBAL PROPERTY KESTRUNE_LAYER_TARGET_${folder} ${target})
    set_property(GLOBAL PROPERTY KESTRUNE_LAYER_FOLDER_OF_${target} ${folder})
endfunction()

# kestrune_write_layer_links(<file>): one line per recorded folder, the
# folder and the folders whose libraries its target links directly.
function(kestrune_write_layer_links file)
    get_property(folders GLOBAL PROPERTY KESTRUNE_LAYER_FOLDERS)
    set(lines "")
    foreach(folder IN LISTS folders)
        get_property(target GLOBAL PROPERTY KESTRUNE_LAYER_TARGET_${folder})
        get_target_property(libs ${target} LINK_LIBRARIES)
        set(line "${folder}")
        foreach(lib IN LISTS libs)
            get_property(linked GLOBAL PROPERTY KESTRUNE_LAYER_FOLDER_OF_${lib})
            if(linked)
                string(APPEND line " ${linked}")
            endif()
        endforeach()
        string(APPEND lines "${line}\n")
    endforeach()
    file(CONFIGURE OUTPUT "${file}" CONTENT "${lines}")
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

kestrune_add_layer(payload LINKS ${_kestrune_core_juce} kestrune_libzip)
kestrune_add_layer(platform LINKS ${_kestrune_core_juce})
kestrune_add_layer(engine LINKS kestrune_payload kestrune_platform)
