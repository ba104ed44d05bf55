# The installer's version, written once in project(): the application's
# getApplicationVersion(), the exe's version block and its manifest take it
# from the header and the manifest made here.
set(KESTRUNE_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
set(KESTRUNE_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
string(REPLACE "." "," _version_numbers "${KESTRUNE_VERSION_QUAD}")
file(CONFIGURE OUTPUT "${KESTRUNE_GENERATED_DIR}/KestruneVersion.h" CONTENT
"#pragma once

// Made by cmake/version.cmake from project(): the one place of the version.
#define KESTRUNE_VERSION_TEXT \"${PROJECT_VERSION}\"
#define KESTRUNE_VERSION_NUMBERS ${_version_numbers}
")
configure_file("${PROJECT_SOURCE_DIR}/src/app/windows/Kestrune.manifest.in"
    "${KESTRUNE_GENERATED_DIR}/Kestrune.manifest" @ONLY)
