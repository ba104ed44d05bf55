# ccache with paths taken relative to the project, so that sibling build
# trees (build, build-win, ...) share their cached objects.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(_launcher "${CMAKE_COMMAND}" -E env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" "${CCACHE_PROGRAM}")
    set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()
