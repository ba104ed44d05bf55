# kestrune_archive: the bottom layer, src/payload. The stream over the stored
# parts, lookups, entry paths, streamed entry reads, the archive layout and the
# vendor's check. Every layer above may use it; it uses none of them.
#
# The fuzz and host-tools trees build it against juce_core alone, so that an
# include reaching up into the GUI or another layer breaks their build. The
# installer's trees take juce_core from kestrune_juce, compiled once.

file(GLOB KESTRUNE_ARCHIVE_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/src/payload/*.cpp" "${PROJECT_SOURCE_DIR}/src/payload/*.h")
# The embedded archive belongs to the installer's executables.
list(FILTER KESTRUNE_ARCHIVE_SOURCES EXCLUDE REGEX "/EmbeddedPayload\\.cpp$")

add_library(kestrune_archive STATIC ${KESTRUNE_ARCHIVE_SOURCES})
target_include_directories(kestrune_archive PUBLIC "${PROJECT_SOURCE_DIR}/src")
target_link_libraries(kestrune_archive PRIVATE kestrune_warnings)

if(KESTRUNE_FUZZ OR KESTRUNE_HOST_TOOLS_ONLY)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(KESTRUNE_ZLIB REQUIRED IMPORTED_TARGET zlib)
    # juce_core's own sources come in through the module's INTERFACE target.
    target_link_libraries(kestrune_archive
        PRIVATE juce::juce_core
        PUBLIC kestrune_juce_core_settings PkgConfig::KESTRUNE_ZLIB)
    if(KESTRUNE_HOST_TOOLS_ONLY)
        target_link_libraries(kestrune_archive PUBLIC juce::juce_recommended_config_flags)
    endif()
else()
    target_link_libraries(kestrune_archive PUBLIC kestrune_juce)
endif()
