# The same sources, product archive and toolchain give the same Kestrune.exe
# bytes, whatever the build folder, the clock or the user.
# - JUCE's compilation date (__DATE__ and __TIME__, shown in the setup log)
#   comes from SOURCE_DATE_EPOCH, which GCC honours: the environment's at
#   configure time, else the time of the sources' last commit.
# - The PE header's link time is left 0 rather than the time of the link.
# - No paths: release builds have no debug information and no assertion file
#   names; tests/release checks the built exe for its folders.

set(KESTRUNE_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(KESTRUNE_SOURCE_DATE_EPOCH STREQUAL "")
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
                        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                        OUTPUT_VARIABLE KESTRUNE_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
endif()
if(NOT KESTRUNE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(WARNING "No SOURCE_DATE_EPOCH and no git history: the compilation date is 1970-01-01")
    set(KESTRUNE_SOURCE_DATE_EPOCH 0)
endif()
message(STATUS "Compilation date: SOURCE_DATE_EPOCH=${KESTRUNE_SOURCE_DATE_EPOCH}")
# For tests and tools that compare builds: the date this tree compiles in.
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/source-date-epoch" CONTENT "${KESTRUNE_SOURCE_DATE_EPOCH}\n" @ONLY)

# Only the JUCE library reads the date: a new epoch recompiles nothing else.
get_target_property(_launcher kestrune_juce CXX_COMPILER_LAUNCHER)
if(NOT _launcher)
    set(_launcher "")
endif()
set_target_properties(kestrune_juce PROPERTIES CXX_COMPILER_LAUNCHER
    "${CMAKE_COMMAND};-E;env;SOURCE_DATE_EPOCH=${KESTRUNE_SOURCE_DATE_EPOCH};${_launcher}")

if(MINGW)
    target_link_options(kestrune_juce INTERFACE -Wl,--no-insert-timestamp)
endif()
