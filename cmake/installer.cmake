# kestrune_add_installer(<target> <archive> [OUTPUT_NAME <name>] [SOURCES <files>...] [UNCHECKED])
# An installer executable that carries <archive> as its product, checked
# first (cmake/archivecheck.cmake). The Kestrune target below is the one
# vendors ship; tests build more from their own archives. SOURCES replaces the
# entry point (the tests' automated one); UNCHECKED is for archives that are
# broken on purpose.
function(kestrune_add_installer target archive)
    cmake_parse_arguments(ARG "UNCHECKED" "OUTPUT_NAME" "SOURCES" ${ARGN})
    if(NOT ARG_SOURCES)
        set(ARG_SOURCES "${PROJECT_SOURCE_DIR}/src/app/Main.cpp")
    endif()
    add_executable(${target} WIN32 ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE kestrune_app kestrune_warnings)
    kestrune_embed_payload(${target} "${archive}")
    if(NOT ARG_UNCHECKED)
        kestrune_check_archive_before(${target} "${archive}")
    endif()
    if(ARG_OUTPUT_NAME)
        set_target_properties(${target} PROPERTIES OUTPUT_NAME "${ARG_OUTPUT_NAME}")
    endif()
    if(COMMAND kestrune_windows_executable)
        kestrune_windows_executable(${target})
    endif()
endfunction()

kestrune_add_installer(Kestrune "${KESTRUNE_PRODUCT_ARCHIVE}")
