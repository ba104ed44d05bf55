# Embedding a file in the executable's read-only data (the typeface): one
# .incbin, which assembles at once where a generated C++ array would not.
# .incbin is invisible to the dependency scanner, hence the explicit
# OBJECT_DEPENDS on the embedded file. The product archive is appended
# instead (cmake/installer.cmake).

if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND WIN32)
    set(KESTRUNE_SYMBOL_PREFIX "_")
else()
    set(KESTRUNE_SYMBOL_PREFIX "")
endif()
if(WIN32)
    set(_kestrune_windows ON)
else()
    set(_kestrune_windows OFF)
endif()

function(_kestrune_embed target input output)
    get_filename_component(input "${input}" ABSOLUTE)
    add_custom_command(
        OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" "-DINPUT=${input}" "-DOUTPUT=${output}"
                "-DPREFIX=${KESTRUNE_SYMBOL_PREFIX}"
                -DWINDOWS=${_kestrune_windows} ${ARGN}
                -P "${PROJECT_SOURCE_DIR}/cmake/scripts/embed.cmake"
        DEPENDS "${input}" "${PROJECT_SOURCE_DIR}/cmake/scripts/embed.cmake"
        COMMENT "Embedding ${input}"
        VERBATIM)
    set_source_files_properties("${output}" PROPERTIES GENERATED TRUE OBJECT_DEPENDS "${input}")
    target_sources(${target} PRIVATE "${output}")
endfunction()

# kestrune_embed_blob(<target> <file> <symbol>): one file as <symbol>[] and
# the int <symbol>Size.
function(kestrune_embed_blob target file symbol)
    _kestrune_embed(${target} "${file}" "${CMAKE_CURRENT_BINARY_DIR}/${symbol}.S" -DSYMBOL=${symbol})
endfunction()
