# The vendor's check of a product archive (src/checker): the build
# runs it on every archive it appends and stops on a broken one, so that the
# vendor finds out rather than a customer. -DKESTRUNE_CHECK_ARCHIVE=OFF
# appends an archive unchecked.
#
# The check needs only the payload layer. Cross builds run a host build of it: the one
# named by KESTRUNE_ARCHIVE_CHECKER, or else one built in <build>/host-tools.
# Native builds run their own unless KESTRUNE_ARCHIVE_CHECKER names another.

option(KESTRUNE_CHECK_ARCHIVE "Check product archives before appending them" ON)
set(KESTRUNE_ARCHIVE_CHECKER "" CACHE FILEPATH "A host build of kestrune-check-archive, for cross builds")

set(_checker_main "${PROJECT_SOURCE_DIR}/src/checker/CheckArchiveMain.cpp")

if(KESTRUNE_HOST_TOOLS_ONLY OR NOT CMAKE_CROSSCOMPILING)
    add_executable(kestrune_check_archive "${_checker_main}")
    target_link_libraries(kestrune_check_archive PRIVATE kestrune_payload kestrune_warnings)
    kestrune_record_layer(checker kestrune_check_archive)
endif()

if(TARGET kestrune_check_archive)
    set_target_properties(kestrune_check_archive PROPERTIES OUTPUT_NAME kestrune-check-archive)
endif()

if(KESTRUNE_ARCHIVE_CHECKER)
    set(_kestrune_checker "${KESTRUNE_ARCHIVE_CHECKER}")
    set(_kestrune_checker_target "")
elseif(TARGET kestrune_check_archive)
    set(_kestrune_checker "$<TARGET_FILE:kestrune_check_archive>")
    set(_kestrune_checker_target kestrune_check_archive)
elseif(KESTRUNE_CHECK_ARCHIVE)
    include(ExternalProject)
    set(_host_tools "${CMAKE_BINARY_DIR}/host-tools")
    ExternalProject_Add(kestrune_host_tools
        SOURCE_DIR "${PROJECT_SOURCE_DIR}"
        BINARY_DIR "${_host_tools}"
        CMAKE_ARGS -DKESTRUNE_HOST_TOOLS_ONLY=ON -DCMAKE_BUILD_TYPE=Release
        # GCC stops at a SOURCE_DATE_EPOCH that is set but empty; the
        # checker's compilation date matters to no one.
        BUILD_COMMAND "${CMAKE_COMMAND}" -E env --unset=SOURCE_DATE_EPOCH
                      "${CMAKE_COMMAND}" --build "${_host_tools}" --target kestrune_check_archive
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS "${_host_tools}/kestrune-check-archive")
    set(_kestrune_checker "${_host_tools}/kestrune-check-archive")
    set(_kestrune_checker_target kestrune_host_tools)
endif()

# kestrune_check_archive_before(<target> <archive>): <target> is built only
# once <archive> passed the check.
function(kestrune_check_archive_before target archive)
    if(NOT KESTRUNE_CHECK_ARCHIVE)
        return()
    endif()
    get_filename_component(archive "${archive}" ABSOLUTE)
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}_archive.checked")
    add_custom_command(
        OUTPUT "${stamp}"
        COMMAND "${_kestrune_checker}" "${archive}"
        COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
        DEPENDS "${archive}" ${_kestrune_checker_target}
        COMMENT "Checking the product archive ${archive}"
        VERBATIM)
    add_custom_target(${target}_archive_check DEPENDS "${stamp}")
    add_dependencies(${target} ${target}_archive_check)
endfunction()

# tools/make-installer.sh runs this same check on its own before building,
# so that a broken archive shows just the check's lines: the target
# kestrune_archive_checker builds the checker, archive-checker.path names it.
if(NOT KESTRUNE_HOST_TOOLS_ONLY AND _kestrune_checker)
    add_custom_target(kestrune_archive_checker)
    if(_kestrune_checker_target)
        add_dependencies(kestrune_archive_checker ${_kestrune_checker_target})
    endif()
    file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/archive-checker.path" CONTENT "${_kestrune_checker}\n")
endif()
