# The layers with windows, above those of cmake/layers.cmake: settings,
# targets, setuplog, wizard and app (src/app without the entry point: what
# the executables link). Each is a static
# library named after its folder in src/ and links only the layers below it.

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

kestrune_add_layer(settings LINKS kestrune_platform kestrune_juce)
kestrune_add_layer(targets LINKS kestrune_engine kestrune_settings kestrune_juce)
kestrune_add_layer(setuplog LINKS kestrune_juce)
kestrune_add_layer(wizard LINKS kestrune_targets kestrune_setuplog)
kestrune_embed_blob(kestrune_wizard "${KESTRUNE_FONT_FILE}" RubikBoldItalic_goo_ttf)
kestrune_add_layer(app LINKS kestrune_wizard)
target_include_directories(kestrune_app PRIVATE "${KESTRUNE_GENERATED_DIR}")
