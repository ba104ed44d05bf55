# Every test runs through CTest, with labels to pick a kind of test:
#   linux tree (presets linux, ci)
#     gtest          the GoogleTest suites and the quit-loop program:
#                    kestrune_payload_tests and kestrune_engine_tests (the
#                    archive, extraction, the earlier-installation finders,
#                    and the rows' plan, writing and removal) need no display, kestrune_gui_tests does
#                    (tools/test.sh runs them under Xvfb)
#     archive-check  the vendor's check on archives from real ZIP tools, and a
#                    build that must stop at a broken archive
#     layers         no include reaches up the layers of src/
#   Windows tree (preset windows-i686)
#     release        signing, the reproducibility guards, the vendor's command
#     wine           the shipped exe and its autopilot twin under Wine
# The two Windows suites print one PASS or FAIL line per check.

option(KESTRUNE_BUILD_TESTS "Build the tests" ON)
if(NOT KESTRUNE_BUILD_TESTS)
    return()
endif()

# Archives built for the tests, one case each.
set(KESTRUNE_TEST_ARCHIVES "${CMAKE_BINARY_DIR}/test-archives")
add_custom_command(
    OUTPUT "${KESTRUNE_TEST_ARCHIVES}/.stamp" "${KESTRUNE_TEST_ARCHIVES}/missing-name-and-logo.zip"
           "${KESTRUNE_TEST_ARCHIVES}/library-v1.zip" "${KESTRUNE_TEST_ARCHIVES}/library-v2.zip"
           "${KESTRUNE_TEST_ARCHIVES}/aax-large.zip" "${KESTRUNE_TEST_ARCHIVES}/empty-files.zip"
    COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/tests/archives/make_test_archives.py" "${KESTRUNE_TEST_ARCHIVES}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${KESTRUNE_TEST_ARCHIVES}/.stamp"
    DEPENDS "${PROJECT_SOURCE_DIR}/tests/archives/make_test_archives.py" "${PROJECT_SOURCE_DIR}/cmake/scripts/kzip.py"
    COMMENT "Building the test archives"
    VERBATIM)
add_custom_target(kestrune_test_archives DEPENDS "${KESTRUNE_TEST_ARCHIVES}/.stamp")

# The program driven by a script (tests/support/AutopilotMain.cpp).
kestrune_add_program(kestrune_autopilot_program OUTPUT_NAME kestrune_autopilot SOURCES "${PROJECT_SOURCE_DIR}/tests/support/AutopilotMain.cpp")
kestrune_add_installer(kestrune_autopilot_installer "${KESTRUNE_DEMO_ARCHIVE}" PROGRAM kestrune_autopilot_program
                       OUTPUT "${CMAKE_BINARY_DIR}/kestrune_autopilot${CMAKE_EXECUTABLE_SUFFIX}")

# Cross-built for Windows, the archives, the autopilot and a program that
# holds a file open as a host holds a plug-in are all tests/wine needs: the
# GoogleTest suites run natively.
if(CMAKE_CROSSCOMPILING)
    add_dependencies(kestrune_autopilot_installer kestrune_test_archives)
    if(WIN32)
        add_executable(kestrune_hold_file "${PROJECT_SOURCE_DIR}/tests/wine/hold_file.cpp")
        target_link_libraries(kestrune_hold_file PRIVATE kestrune_warnings)
        target_link_options(kestrune_hold_file PRIVATE -municode -static)
        set_target_properties(kestrune_hold_file PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests/wine")
        # What each kind of link looks like to a Windows program (docs/wine.md).
        add_executable(kestrune_link_probe "${PROJECT_SOURCE_DIR}/tests/wine/link_probe.cpp")
        target_link_libraries(kestrune_link_probe PRIVATE kestrune_warnings)
        target_link_options(kestrune_link_probe PRIVATE -municode -static)
        set_target_properties(kestrune_link_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests/wine")

        enable_testing()
        # The full vendor build in a folder of its own is left out: minutes
        # without a warm compiler cache (tools/check-reproducible.sh makes
        # the full proof). The vendor's command checks archives with this
        # tree's checker rather than building one.
        add_test(NAME release
            COMMAND bash "${PROJECT_SOURCE_DIR}/tests/release/run-release-tests.sh" --no-vendor-build "${CMAKE_BINARY_DIR}")
        set_tests_properties(release PROPERTIES LABELS release TIMEOUT 900
            ENVIRONMENT "KESTRUNE_ARCHIVE_CHECKER=${_kestrune_checker}")
        add_test(NAME wine COMMAND bash "${PROJECT_SOURCE_DIR}/tests/wine/run-wine-tests.sh" "${CMAKE_BINARY_DIR}")
        # About four minutes where QEMU runs Wine's 32-bit processes, both
        # prefixes made anew.
        set_tests_properties(wine PROPERTIES LABELS wine TIMEOUT 1800 RESOURCE_LOCK wine-prefixes)

        # The shipped program with a product of about 300 MB, built only when
        # its test runs: the archive, the object and the exe take a gigabyte.
        set(KESTRUNE_LARGE_PRODUCT_ARCHIVE "${CMAKE_BINARY_DIR}/large-product/Lumetra-300MB.zip"
            CACHE INTERNAL "The Wine suite's large product")
        add_custom_command(
            OUTPUT "${KESTRUNE_LARGE_PRODUCT_ARCHIVE}"
            COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/tests/archives/make_large_product.py"
                    "${KESTRUNE_DEMO_ARCHIVE}" "${KESTRUNE_LARGE_PRODUCT_ARCHIVE}" 300
            DEPENDS "${PROJECT_SOURCE_DIR}/tests/archives/make_large_product.py" "${KESTRUNE_DEMO_ARCHIVE}"
            COMMENT "Building a product archive of 300 MB"
            VERBATIM)
        kestrune_add_installer(kestrune_large_product "${KESTRUNE_LARGE_PRODUCT_ARCHIVE}" PROGRAM Kestrune_program
                               OUTPUT "${CMAKE_BINARY_DIR}/LargeProduct.exe" EXCLUDE_FROM_ALL)

        # A library's life through the shipped program: two versions of a
        # product whose banks are renamed between them, one whose AAX
        # bundle takes long enough to write for its update to be killed,
        # and one whose files are empty.
        foreach(product IN ITEMS library-v1 library-v2 aax-large empty-files)
            string(MAKE_C_IDENTIFIER "${product}" id)
            kestrune_add_installer(kestrune_${id} "${KESTRUNE_TEST_ARCHIVES}/${product}.zip" PROGRAM Kestrune_program
                                   OUTPUT "${CMAKE_BINARY_DIR}/tests/wine/${product}.exe" EXCLUDE_FROM_ALL)
        endforeach()
        add_test(NAME wine_library_life COMMAND bash "${PROJECT_SOURCE_DIR}/tests/wine/library-life.sh" "${CMAKE_BINARY_DIR}")
        set_tests_properties(wine_library_life PROPERTIES LABELS wine TIMEOUT 900 RESOURCE_LOCK wine-prefixes)
        # The same versions against links: one swapped in during an update,
        # and each kind that Wine makes, planted before an uninstallation.
        add_test(NAME wine_links COMMAND bash "${PROJECT_SOURCE_DIR}/tests/wine/links.sh" "${CMAKE_BINARY_DIR}")
        set_tests_properties(wine_links PROPERTIES LABELS wine TIMEOUT 1200 RESOURCE_LOCK wine-prefixes)
        add_test(NAME wine_large_product COMMAND bash "${PROJECT_SOURCE_DIR}/tests/wine/large-product.sh" "${CMAKE_BINARY_DIR}")
        set_tests_properties(wine_large_product PROPERTIES LABELS wine TIMEOUT 1200 RESOURCE_LOCK wine-prefixes)

        # Products past what a ZIP reader without ZIP64 takes, through the
        # same script: 70,000 presets (more entries than a 16-bit count
        # holds), and 30 MB whose plug-ins and library lie 2.2 GB into the
        # archive (a hole: a sparse file, appended as one).
        foreach(product IN ITEMS "many-entries;0;--presets;70000" "beyond-2gib;30;--gap;2200000000")
            list(POP_FRONT product name megabytes)
            string(MAKE_C_IDENTIFIER "${name}" id)
            set(archive "${CMAKE_BINARY_DIR}/large-product/${name}.zip")
            add_custom_command(
                OUTPUT "${archive}"
                COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/tests/archives/make_large_product.py"
                        "${KESTRUNE_DEMO_ARCHIVE}" "${archive}" ${megabytes} ${product}
                DEPENDS "${PROJECT_SOURCE_DIR}/tests/archives/make_large_product.py" "${KESTRUNE_DEMO_ARCHIVE}"
                COMMENT "Building the product archive ${name}"
                VERBATIM)
            kestrune_add_installer(kestrune_${id} "${archive}" PROGRAM Kestrune_program
                                   OUTPUT "${CMAKE_BINARY_DIR}/tests/wine/${name}.exe" EXCLUDE_FROM_ALL)
            add_test(NAME wine_${id}
                COMMAND bash -c "cmake --build \"$1\" --target kestrune_${id} >/dev/null && exec bash \"$2\" \"$1\" \"$3\" \"$4\""
                        _ "${CMAKE_BINARY_DIR}" "${PROJECT_SOURCE_DIR}/tests/wine/large-product.sh"
                        "${CMAKE_BINARY_DIR}/tests/wine/${name}.exe" "${archive}")
            set_tests_properties(wine_${id} PROPERTIES LABELS wine TIMEOUT 1200 RESOURCE_LOCK wine-prefixes)
        endforeach()
    endif()
    return()
endif()

enable_testing()
find_package(GTest REQUIRED)

# A real installer rebuilt from another product archive, as a vendor does.
kestrune_add_installer(kestrune_missing_name_and_logo "${KESTRUNE_TEST_ARCHIVES}/missing-name-and-logo.zip" PROGRAM Kestrune_program
                       OUTPUT "${CMAKE_BINARY_DIR}/missing-name-and-logo${CMAKE_EXECUTABLE_SUFFIX}" UNCHECKED)

# kestrune_add_test_suite(<target> [DISPLAY] LINKS <layers>... SOURCES <tests/*.cpp>...)
# A GoogleTest program over the layers it links, each test a CTest test
# labelled gtest. Suites without DISPLAY run on juce_core's main
# (tests/support/TestMain.cpp) and need no display; the others start JUCE's
# GUI (tests/support/GuiTestMain.cpp). Every file in tests/ is named here:
# the configure step stops at one that is not.
set(KESTRUNE_REGISTERED_TESTS "")
function(kestrune_add_test_suite target)
    cmake_parse_arguments(ARG "DISPLAY" "" "LINKS;SOURCES" ${ARGN})
    list(TRANSFORM ARG_SOURCES PREPEND "${PROJECT_SOURCE_DIR}/tests/")
    set(support TestFiles.cpp TestHome.cpp ScopedMount.cpp)
    if(ARG_DISPLAY)
        list(APPEND support GuiTestMain.cpp TestSupport.cpp RunInstaller.cpp)
    else()
        list(APPEND support TestMain.cpp)
    endif()
    list(TRANSFORM support PREPEND "${PROJECT_SOURCE_DIR}/tests/support/")
    add_executable(${target} ${support} ${ARG_SOURCES})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_link_libraries(${target} PRIVATE ${ARG_LINKS} kestrune_warnings GTest::gtest)
    target_compile_definitions(${target} PRIVATE KESTRUNE_TEST_ARCHIVES="${KESTRUNE_TEST_ARCHIVES}")
    add_dependencies(${target} kestrune_test_archives)
    gtest_add_tests(TARGET ${target} SOURCES ${ARG_SOURCES} TEST_LIST tests)
    set_tests_properties(${tests} PROPERTIES LABELS gtest TIMEOUT 300)
    set(KESTRUNE_REGISTERED_TESTS ${KESTRUNE_REGISTERED_TESTS} ${ARG_SOURCES} PARENT_SCOPE)
endfunction()

include(GoogleTest)
kestrune_add_test_suite(kestrune_payload_tests LINKS kestrune_payload
    SOURCES PayloadTests.cpp ArchiveCheckTests.cpp)
kestrune_add_test_suite(kestrune_engine_tests LINKS kestrune_engine
    SOURCES ExtractionTests.cpp FinderTests.cpp PlanTests.cpp InstallTests.cpp RemoveTests.cpp UpdateTests.cpp)
# The rows' work on disk with scripted answers to its questions.
target_sources(kestrune_engine_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests/support/RowTestSupport.cpp")
kestrune_add_test_suite(kestrune_gui_tests DISPLAY LINKS kestrune_app
    SOURCES RunTests.cpp ExecutableTests.cpp FlowTests.cpp LookAndFeelTests.cpp
            MainComponentTests.cpp RowFinderTests.cpp RowTests.cpp SearchTests.cpp SettingsTests.cpp SetupLogTests.cpp
            SummaryTests.cpp)
target_compile_definitions(kestrune_gui_tests PRIVATE
    KESTRUNE_EXE="$<TARGET_PROPERTY:Kestrune_installer,KESTRUNE_INSTALLER>"
    KESTRUNE_AUTOPILOT_EXE="$<TARGET_PROPERTY:kestrune_autopilot_installer,KESTRUNE_INSTALLER>"
    KESTRUNE_MISSING_METADATA_EXE="$<TARGET_PROPERTY:kestrune_missing_name_and_logo,KESTRUNE_INSTALLER>")
add_dependencies(kestrune_gui_tests Kestrune_installer kestrune_autopilot_installer kestrune_missing_name_and_logo)

# The vendor's archive check: archives from real ZIP tools, and a build that
# must stop at a broken product archive (a fresh tree, checked before
# anything is compiled).
add_test(NAME archive_check_real_tools
    COMMAND bash "${PROJECT_SOURCE_DIR}/tests/archive-check/real_tools.sh" $<TARGET_FILE:kestrune_check_archive> "${KESTRUNE_DEMO_ARCHIVE}")
add_test(NAME archive_check_stops_the_build
    COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBINARY_DIR=${CMAKE_BINARY_DIR}/refused-build
            -DCHECKER=$<TARGET_FILE:kestrune_check_archive> -DARCHIVE=${KESTRUNE_TEST_ARCHIVES}/check-links.zip
            -P "${PROJECT_SOURCE_DIR}/tests/archive-check/refused_build.cmake")
set_tests_properties(archive_check_real_tools PROPERTIES LABELS archive-check)
set_tests_properties(archive_check_stops_the_build PROPERTIES LABELS archive-check TIMEOUT 300)

kestrune_write_layer_links("${CMAKE_BINARY_DIR}/layer-links.txt")
add_test(NAME include_layers
    COMMAND bash "${PROJECT_SOURCE_DIR}/tests/layers/check-includes.sh" "${CMAKE_BINARY_DIR}/layer-links.txt")
add_test(NAME include_layers_check_fails
    COMMAND bash "${PROJECT_SOURCE_DIR}/tests/layers/check-fails.sh")
set_tests_properties(include_layers include_layers_check_fails PROPERTIES LABELS layers)

add_executable(kestrune_quit_loop_test "${PROJECT_SOURCE_DIR}/tests/QuitLoopTest.cpp")
target_link_libraries(kestrune_quit_loop_test PRIVATE kestrune_juce)

add_test(NAME quit_loop COMMAND kestrune_quit_loop_test)
set_tests_properties(quit_loop PROPERTIES LABELS gtest TIMEOUT 30)

# A test file that no suite names would never run.
list(APPEND KESTRUNE_REGISTERED_TESTS "${PROJECT_SOURCE_DIR}/tests/QuitLoopTest.cpp")
file(GLOB _test_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/*.cpp")
foreach(_f IN LISTS _test_files)
    if(NOT _f IN_LIST KESTRUNE_REGISTERED_TESTS)
        message(FATAL_ERROR "${_f} is in no test program: name it in cmake/tests.cmake")
    endif()
endforeach()
