# The libFuzzer harnesses over the archive handling, in a build tree of its
# own configured with clang and -DKESTRUNE_FUZZ=ON; tools/fuzz.sh builds and
# runs them: fuzz/ArchiveLookupFuzzer.cpp in memory (the reads, lookups and
# checks), fuzz/ArchiveFuzzer.cpp through the file system (the extraction). Only juce_core and the sources that read
# and extract the archive are compiled, all with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report ends the run.

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KESTRUNE_FUZZ needs clang (e.g. -DCMAKE_CXX_COMPILER=clang++-14)")
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(KESTRUNE_ZLIB REQUIRED IMPORTED_TARGET zlib)

# Instrumented for coverage, no libFuzzer main: that comes with the harness.
add_library(kestrune_fuzz_flags INTERFACE)
target_compile_options(kestrune_fuzz_flags INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer -g -O1)
target_link_options(kestrune_fuzz_flags INTERFACE -fsanitize=fuzzer,address,undefined)

add_library(kestrune_fuzz_core STATIC
    "${PROJECT_SOURCE_DIR}/src/payload/ArchiveLayout.cpp"
    "${PROJECT_SOURCE_DIR}/src/payload/PayloadArchive.cpp"
    "${PROJECT_SOURCE_DIR}/src/payload/ProductArchiveCheck.cpp"
    "${PROJECT_SOURCE_DIR}/src/engine/ArchiveFolderExtraction.cpp"
    "${PROJECT_SOURCE_DIR}/src/engine/EntryPath.cpp"
    "${PROJECT_SOURCE_DIR}/src/engine/WholeFileWriter.cpp"
    "${PROJECT_SOURCE_DIR}/src/platform/PlatformLinux.cpp")
target_include_directories(kestrune_fuzz_core PUBLIC "${PROJECT_SOURCE_DIR}/src")
# juce_core's own sources come in through the module's INTERFACE target.
target_link_libraries(kestrune_fuzz_core
    PRIVATE juce::juce_core kestrune_warnings
    PUBLIC kestrune_juce_core_settings kestrune_fuzz_flags PkgConfig::KESTRUNE_ZLIB)

add_executable(kestrune_archive_fuzzer "${PROJECT_SOURCE_DIR}/fuzz/ArchiveFuzzer.cpp")
target_compile_options(kestrune_archive_fuzzer PRIVATE -fsanitize=fuzzer)
target_link_libraries(kestrune_archive_fuzzer PRIVATE kestrune_fuzz_core kestrune_warnings)

add_executable(kestrune_lookup_fuzzer "${PROJECT_SOURCE_DIR}/fuzz/ArchiveLookupFuzzer.cpp")
target_compile_options(kestrune_lookup_fuzzer PRIVATE -fsanitize=fuzzer)
target_link_libraries(kestrune_lookup_fuzzer PRIVATE kestrune_fuzz_core kestrune_warnings)
