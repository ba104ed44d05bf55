# An installer is a program followed by a product archive (src/payload/
# AppendedArchive.h): the program is built once, and each product only
# appends its archive to a copy of it, as the vendor's command does
# (tools/make-installer.sh, with the same script).

# kestrune_add_program(<target> [OUTPUT_NAME <name>] [SOURCES <files>...])
# The program alone, in <build>/program. SOURCES replaces the entry point (the
# tests' automated one, the benchmarks').
function(kestrune_add_program target)
    cmake_parse_arguments(ARG "" "OUTPUT_NAME" "SOURCES" ${ARGN})
    if(NOT ARG_SOURCES)
        set(ARG_SOURCES "${PROJECT_SOURCE_DIR}/src/app/Main.cpp")
    endif()
    add_executable(${target} WIN32 ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE kestrune_app kestrune_warnings)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/program")
    if(ARG_OUTPUT_NAME)
        set_target_properties(${target} PROPERTIES OUTPUT_NAME "${ARG_OUTPUT_NAME}")
    endif()
    if(COMMAND kestrune_windows_executable)
        kestrune_windows_executable(${target})
    endif()
endfunction()

# kestrune_add_installer(<target> <archive> PROGRAM <program target>
#                        [OUTPUT <file>] [UNCHECKED] [EXCLUDE_FROM_ALL])
# <file> is the program with <archive> appended, checked first
# (cmake/archivecheck.cmake); UNCHECKED is for archives that are broken on
# purpose. By default <file> is in the current build folder, named after the
# target without "kestrune_" and with "-" for "_" (kestrune_bench_autopilot_25M:
# bench-autopilot-25M), for a file named as its target would clash with the
# target in Ninja's files. The target's property KESTRUNE_INSTALLER names it.
function(kestrune_add_installer target archive)
    cmake_parse_arguments(ARG "UNCHECKED;EXCLUDE_FROM_ALL" "PROGRAM;OUTPUT" "" ${ARGN})
    if(NOT ARG_OUTPUT)
        string(REGEX REPLACE "^kestrune_" "" _name "${target}")
        string(REPLACE "_" "-" _name "${_name}")
        set(ARG_OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${_name}${CMAKE_EXECUTABLE_SUFFIX}")
    endif()
    get_filename_component(archive "${archive}" ABSOLUTE)
    add_custom_command(
        OUTPUT "${ARG_OUTPUT}"
        COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/cmake/scripts/append_archive.py"
                "$<TARGET_FILE:${ARG_PROGRAM}>" "${archive}" "${ARG_OUTPUT}"
        DEPENDS ${ARG_PROGRAM} "${archive}" "${PROJECT_SOURCE_DIR}/cmake/scripts/append_archive.py"
        COMMENT "Appending ${archive} to its program"
        VERBATIM)
    if(ARG_EXCLUDE_FROM_ALL)
        add_custom_target(${target} DEPENDS "${ARG_OUTPUT}")
    else()
        add_custom_target(${target} ALL DEPENDS "${ARG_OUTPUT}")
    endif()
    set_target_properties(${target} PROPERTIES KESTRUNE_INSTALLER "${ARG_OUTPUT}")
    if(NOT ARG_UNCHECKED)
        kestrune_check_archive_before(${target} "${archive}")
    endif()
endfunction()

# Kestrune_program is what a vendor's installers are made of, Kestrune_installer
# the one with this tree's product.
kestrune_add_program(Kestrune_program OUTPUT_NAME Kestrune)
kestrune_add_installer(Kestrune_installer "${KESTRUNE_PRODUCT_ARCHIVE}" PROGRAM Kestrune_program
                       OUTPUT "${CMAKE_BINARY_DIR}/Kestrune${CMAKE_EXECUTABLE_SUFFIX}")
