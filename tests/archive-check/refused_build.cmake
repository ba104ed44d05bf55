# Configures a build of the installer around a broken product archive and
# builds its archive check: the build must stop there and name the problem.
# Run by CTest with SOURCE_DIR, BINARY_DIR, CHECKER and ARCHIVE.

file(REMOVE_RECURSE "${BINARY_DIR}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${BINARY_DIR}" -G Ninja -DKESTRUNE_BUILD_TESTS=OFF
            "-DKESTRUNE_PRODUCT_ARCHIVE=${ARCHIVE}" "-DKESTRUNE_ARCHIVE_CHECKER=${CHECKER}"
    RESULT_VARIABLE configured OUTPUT_QUIET)
if(NOT configured EQUAL 0)
    message(FATAL_ERROR "configuring ${BINARY_DIR} failed")
endif()

execute_process(
    COMMAND "${CMAKE_COMMAND}" --build "${BINARY_DIR}" --target Kestrune_installer_archive_check
    RESULT_VARIABLE built OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(REMOVE_RECURSE "${BINARY_DIR}")

if(built EQUAL 0)
    message(FATAL_ERROR "the build went on with a broken archive:\n${out}")
endif()
if(NOT out MATCHES "Readme.txt: is a symbolic link outside a bundle")
    message(FATAL_ERROR "the build stopped without naming the problem:\n${out}")
endif()
message(STATUS "the build stopped at the broken archive, as it must")
