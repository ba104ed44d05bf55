# The installer's layers above the archive layer (cmake/archive.cmake), one
# static library each, every one linking only the layers below it:
#   kestrune_engine  src/engine, src/targets, src/settings, src/platform:
#                    the rows, their owner interface and what installs them
#   kestrune_wizard  src/wizard, src/setuplog: the main component and its screens
#   kestrune_core    src/app without the entry point, and the embedded archive's
#                    parts: what the executables, the tests and the benchmarks link

# Rubik Bold Italic version 2.102 (121,648 bytes), as @expo-google-fonts/rubik
# 0.2.2 ships it at the package's top level; later releases carry 2.104 and 2.300.
set(KESTRUNE_FONT_FILE "${PROJECT_SOURCE_DIR}/node_modules/@expo-google-fonts/rubik/Rubik_700Bold_Italic.ttf")
set(KESTRUNE_FONT_SHA256 4717ade7a0cea0bc0d718177da7d677defc3d7ec0c6c741e171a5875378b7620)
if(NOT EXISTS "${KESTRUNE_FONT_FILE}")
    # An earlier node_modules may hold another release of the package.
    message(FATAL_ERROR "Rubik Bold Italic not found: run `npm ci` (or tools/setup.sh) first")
endif()
file(SHA256 "${KESTRUNE_FONT_FILE}" _font_sha)
if(NOT _font_sha STREQUAL KESTRUNE_FONT_SHA256)
    message(FATAL_ERROR "${KESTRUNE_FONT_FILE} has SHA-256 ${_font_sha}, expected ${KESTRUNE_FONT_SHA256}")
endif()

# kestrune_add_layer(<target> FOLDERS <src folders>... LINKS <layers below>...)
function(kestrune_add_layer target)
    cmake_parse_arguments(ARG "" "" "FOLDERS;LINKS" ${ARGN})
    set(sources "")
    foreach(folder IN LISTS ARG_FOLDERS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            "${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp" "${PROJECT_SOURCE_DIR}/src/${folder}/*.h")
        list(APPEND sources ${found})
    endforeach()
    list(FILTER sources EXCLUDE REGEX "/src/app/Main\\.cpp$")
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS} PRIVATE kestrune_warnings)
endfunction()

kestrune_add_layer(kestrune_engine FOLDERS engine targets settings platform LINKS kestrune_archive kestrune_juce)
kestrune_add_layer(kestrune_wizard FOLDERS wizard setuplog LINKS kestrune_engine)
kestrune_embed_blob(kestrune_wizard "${KESTRUNE_FONT_FILE}" RubikBoldItalic_goo_ttf)
kestrune_add_layer(kestrune_core FOLDERS app LINKS kestrune_wizard)
# Left out of the archive layer: only the installer's executables carry parts.
target_sources(kestrune_core PRIVATE "${PROJECT_SOURCE_DIR}/src/payload/EmbeddedPayload.cpp")
