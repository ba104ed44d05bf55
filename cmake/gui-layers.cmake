# The layers with windows, above those of cmake/layers.cmake, each a static
# library named after its folder in src/ and linking only the layers below it:
#   kestrune_settings  src/settings: the settings file, the all-users folder
#   kestrune_targets   src/targets: the rows, their owner interface and the
#                      boxes that answer their questions
#   kestrune_setuplog  src/setuplog: the setup log, its window and the system
#                      report
#   kestrune_wizard    src/wizard: the main component and its screens
#   kestrune_app       src/app without the entry point, and the embedded
#                      archive's parts: what the executables link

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
