option(KESTRUNE_BUILD_BENCHMARKS "Build the benchmarks" ON)
if(KESTRUNE_BUILD_BENCHMARKS AND EXISTS "${PROJECT_SOURCE_DIR}/bench/CMakeLists.txt")
    add_subdirectory(bench)
endif()
