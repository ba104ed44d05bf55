# The product archive that the installer carries. By default the demo product,
# built from demo/ by cmake/scripts/make_demo_archive.py (same bytes on every build).
# A vendor passes their own: -DKESTRUNE_PRODUCT_ARCHIVE=/path/to/product.zip

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(KESTRUNE_DEMO_ARCHIVE "${CMAKE_BINARY_DIR}/demo/Lumetra.zip")
file(GLOB_RECURSE _demo_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/demo/*")
add_custom_command(
    OUTPUT "${KESTRUNE_DEMO_ARCHIVE}"
    COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/cmake/scripts/make_demo_archive.py"
            "${PROJECT_SOURCE_DIR}/demo" "${KESTRUNE_DEMO_ARCHIVE}"
    DEPENDS ${_demo_sources} "${PROJECT_SOURCE_DIR}/cmake/scripts/make_demo_archive.py" "${PROJECT_SOURCE_DIR}/cmake/scripts/kzip.py"
    COMMENT "Building the demo product archive"
    VERBATIM)
add_custom_target(kestrune_demo_archive DEPENDS "${KESTRUNE_DEMO_ARCHIVE}")

set(KESTRUNE_PRODUCT_ARCHIVE "${KESTRUNE_DEMO_ARCHIVE}" CACHE FILEPATH "ZIP archive of the product that Kestrune installs")
