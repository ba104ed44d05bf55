# The libFuzzer harnesses over the archive handling, in a build tree of its
# own configured with clang and -DKESTRUNE_FUZZ=ON; tools/fuzz.sh builds and
# runs them: fuzz/ArchiveLookupFuzzer.cpp in memory (the reads, lookups and
# checks) on the payload layer, fuzz/ArchiveFuzzer.cpp through the file
# system (the extraction) and fuzz/RecordFuzzer.cpp (the installation
# record's reader) on the engine layer; all on juce_core alone
# (cmake/layers.cmake). All of it is compiled with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report ends the run.

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KESTRUNE_FUZZ needs clang (e.g. -DCMAKE_CXX_COMPILER=clang++-14)")
endif()

# Instrumented for coverage, no libFuzzer main: that comes with the harness.
add_library(kestrune_fuzz_flags INTERFACE)
target_compile_options(kestrune_fuzz_flags INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer -g -O1)
target_link_options(kestrune_fuzz_flags INTERFACE -fsanitize=fuzzer,address,undefined)
target_link_libraries(kestrune_juce_core PUBLIC kestrune_fuzz_flags)

add_executable(kestrune_archive_fuzzer "${PROJECT_SOURCE_DIR}/fuzz/ArchiveFuzzer.cpp")
target_compile_options(kestrune_archive_fuzzer PRIVATE -fsanitize=fuzzer)
target_link_libraries(kestrune_archive_fuzzer PRIVATE kestrune_engine kestrune_warnings)

add_executable(kestrune_record_fuzzer "${PROJECT_SOURCE_DIR}/fuzz/RecordFuzzer.cpp")
target_compile_options(kestrune_record_fuzzer PRIVATE -fsanitize=fuzzer)
target_link_libraries(kestrune_record_fuzzer PRIVATE kestrune_engine kestrune_warnings)

add_executable(kestrune_lookup_fuzzer "${PROJECT_SOURCE_DIR}/fuzz/ArchiveLookupFuzzer.cpp")
target_compile_options(kestrune_lookup_fuzzer PRIVATE -fsanitize=fuzzer)
target_link_libraries(kestrune_lookup_fuzzer PRIVATE kestrune_payload kestrune_warnings)

# A minute of fuzzing as a test (label fuzz); tools/fuzz.sh runs longer ones.
enable_testing()
add_test(NAME fuzz COMMAND bash "${PROJECT_SOURCE_DIR}/fuzz/run-fuzzers.sh" "${CMAKE_BINARY_DIR}" 60)
set_tests_properties(fuzz PROPERTIES LABELS fuzz TIMEOUT 600)
