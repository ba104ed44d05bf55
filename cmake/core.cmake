# kestrune_core: the installer's sources above the archive layer, except the
# process entry point, so that the executable, the tests and the benchmarks
# share one build of them.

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

file(GLOB_RECURSE KESTRUNE_CORE_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/src/*.cpp" "${PROJECT_SOURCE_DIR}/src/*.h")
list(FILTER KESTRUNE_CORE_SOURCES EXCLUDE REGEX "/src/app/Main\\.cpp$")
list(REMOVE_ITEM KESTRUNE_CORE_SOURCES ${KESTRUNE_ARCHIVE_SOURCES})

add_library(kestrune_core STATIC ${KESTRUNE_CORE_SOURCES})
target_include_directories(kestrune_core PUBLIC "${PROJECT_SOURCE_DIR}/src")
target_link_libraries(kestrune_core PUBLIC kestrune_archive kestrune_juce PRIVATE kestrune_warnings)
kestrune_embed_blob(kestrune_core "${KESTRUNE_FONT_FILE}" RubikBoldItalic_goo_ttf)
