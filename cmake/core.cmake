# kestrune_core: every source of the installer except the process entry point,
# so that the executable, the tests and the benchmarks share one build of it.

set(KESTRUNE_FONT_FILE "${PROJECT_SOURCE_DIR}/node_modules/@expo-google-fonts/rubik/700Bold_Italic/Rubik_700Bold_Italic.ttf")
set(KESTRUNE_FONT_SHA256 98422936ea4ebb427eacefa7f463c62832d5ec86f345538d02c00b4508f45bea)
if(NOT EXISTS "${KESTRUNE_FONT_FILE}")
    message(FATAL_ERROR "Rubik Bold Italic not found: run tools/setup.sh first")
endif()
file(SHA256 "${KESTRUNE_FONT_FILE}" _font_sha)
if(NOT _font_sha STREQUAL KESTRUNE_FONT_SHA256)
    message(FATAL_ERROR "${KESTRUNE_FONT_FILE} has SHA-256 ${_font_sha}, expected ${KESTRUNE_FONT_SHA256}")
endif()

file(GLOB_RECURSE KESTRUNE_CORE_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/src/*.cpp" "${PROJECT_SOURCE_DIR}/src/*.h")
list(FILTER KESTRUNE_CORE_SOURCES EXCLUDE REGEX "/src/app/Main\\.cpp$")

add_library(kestrune_core STATIC ${KESTRUNE_CORE_SOURCES})
target_include_directories(kestrune_core PUBLIC "${PROJECT_SOURCE_DIR}/src")
target_link_libraries(kestrune_core PUBLIC kestrune_juce PRIVATE kestrune_warnings)
kestrune_embed_blob(kestrune_core "${KESTRUNE_FONT_FILE}" RubikBoldItalic_goo_ttf)
