# The libFuzzer harnesses over the archive handling, in a build tree of its
# own configured with clang and -DKESTRUNE_FUZZ=ON; tools/fuzz.sh builds and
# runs them: fuzz/ArchiveLookupFuzzer.cpp in memory (the reads, lookups and
# checks), fuzz/ArchiveFuzzer.cpp through the file system (the extraction). The lookup
# harness links only the archive layer (cmake/archive.cmake, on juce_core
# alone); the extraction harness adds the engine's extraction. All of it is
# compiled with AddressSanitizer and UndefinedBehaviorSanitizer; any report
# ends the run.

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KESTRUNE_FUZZ needs clang (e.g. -DCMAKE_CXX_COMPILER=clang++-14)")
endif()

# Instrumented for coverage, no libFuzzer main: that comes with the harness.
add_library(kestrune_fuzz_flags INTERFACE)
target_compile_options(kestrune_fuzz_flags INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer -g -O1)
target_link_options(kestrune_fuzz_flags INTERFACE -fsanitize=fuzzer,address,undefined)
target_link_libraries(kestrune_archive PUBLIC kestrune_fuzz_flags)

# The extraction into the file system, on top of the archive layer.
add_library(kestrune_fuzz_extraction STATIC
    "${PROJECT_SOURCE_DIR}/src/engine/ArchiveFolderExtraction.cpp"
    "${PROJECT_SOURCE_DIR}/src/engine/StagedEntryFile.cpp"
    "${PROJECT_SOURCE_DIR}/src/platform/PlatformLinux.cpp")
target_link_libraries(kestrune_fuzz_extraction PUBLIC kestrune_archive PRIVATE kestrune_warnings)

add_executable(kestrune_archive_fuzzer "${PROJECT_SOURCE_DIR}/fuzz/ArchiveFuzzer.cpp")
target_compile_options(kestrune_archive_fuzzer PRIVATE -fsanitize=fuzzer)
target_link_libraries(kestrune_archive_fuzzer PRIVATE kestrune_fuzz_extraction kestrune_warnings)

add_executable(kestrune_lookup_fuzzer "${PROJECT_SOURCE_DIR}/fuzz/ArchiveLookupFuzzer.cpp")
target_compile_options(kestrune_lookup_fuzzer PRIVATE -fsanitize=fuzzer)
target_link_libraries(kestrune_lookup_fuzzer PRIVATE kestrune_archive kestrune_warnings)

# A minute of fuzzing as a test (label fuzz); tools/fuzz.sh runs longer ones.
enable_testing()
add_test(NAME fuzz COMMAND bash "${PROJECT_SOURCE_DIR}/fuzz/run-fuzzers.sh" "${CMAKE_BINARY_DIR}" 60)
set_tests_properties(fuzz PROPERTIES LABELS fuzz TIMEOUT 600)
