# Writes an assembler file that embeds INPUT with .incbin, run at build time so
# that the part table always matches the file's current size.
#   MODE=payload  INPUT split into parts of PART_SIZE bytes, with the table
#                 kestrune_payload_parts[] = { pointer, size } and
#                 kestrune_payload_part_count
#   MODE=blob     INPUT as one array SYMBOL[] with the int SYMBOLSize
# Other variables: OUTPUT, PREFIX (C symbol prefix, "_" on 32-bit Windows),
# POINTER_SIZE (4 or 8), WINDOWS (ON selects .rdata instead of .rodata).
file(SIZE "${INPUT}" _size)
if(WINDOWS)
    set(_section ".section .rdata,\"dr\"")
else()
    set(_section ".section .rodata")
endif()
if(POINTER_SIZE EQUAL 8)
    set(_ptr ".quad")
else()
    set(_ptr ".long")
endif()
set(_s "/* generated from ${INPUT}: do not edit */\n${_section}\n")

if(MODE STREQUAL "payload")
    if(NOT PART_SIZE)
        set(PART_SIZE 1000000)
    endif()
    set(_offset 0)
    set(_index 0)
    set(_table "")
    while(_offset LESS _size)
        math(EXPR _len "${_size} - ${_offset}")
        if(_len GREATER PART_SIZE)
            set(_len ${PART_SIZE})
        endif()
        string(APPEND _s "${PREFIX}kestrune_payload_part_${_index}:\n    .incbin \"${INPUT}\", ${_offset}, ${_len}\n")
        string(APPEND _table "    ${_ptr} ${PREFIX}kestrune_payload_part_${_index}\n    ${_ptr} ${_len}\n")
        math(EXPR _offset "${_offset} + ${_len}")
        math(EXPR _index "${_index} + 1")
    endwhile()
    if(NOT WINDOWS)
        # The table holds addresses: relocated at load time, so not .rodata.
        string(APPEND _s ".section .data.rel.ro,\"aw\"\n")
    endif()
    string(APPEND _s "    .balign ${POINTER_SIZE}\n    .globl ${PREFIX}kestrune_payload_parts\n${PREFIX}kestrune_payload_parts:\n${_table}")
    string(APPEND _s "    .globl ${PREFIX}kestrune_payload_part_count\n${PREFIX}kestrune_payload_part_count:\n    .long ${_index}\n")
else()
    string(APPEND _s "    .globl ${PREFIX}${SYMBOL}\n${PREFIX}${SYMBOL}:\n    .incbin \"${INPUT}\"\n    .byte 0\n")
    string(APPEND _s "    .balign 4\n    .globl ${PREFIX}${SYMBOL}Size\n${PREFIX}${SYMBOL}Size:\n    .long ${_size}\n")
endif()

if(NOT WINDOWS)
    string(APPEND _s ".section .note.GNU-stack,\"\",@progbits\n")
endif()

file(WRITE "${OUTPUT}.tmp" "${_s}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
