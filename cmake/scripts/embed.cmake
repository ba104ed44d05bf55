# Writes an assembler file that embeds INPUT with .incbin as one array
# SYMBOL[] with the int SYMBOLSize, run at build time so that the size always
# matches the file's.
# Other variables: OUTPUT, PREFIX (C symbol prefix, "_" on 32-bit Windows),
# WINDOWS (ON selects .rdata instead of .rodata).
file(SIZE "${INPUT}" _size)
if(WINDOWS)
    set(_section ".section .rdata,\"dr\"")
else()
    set(_section ".section .rodata")
endif()
set(_s "/* generated from ${INPUT}: do not edit */\n${_section}\n")

string(APPEND _s "    .globl ${PREFIX}${SYMBOL}\n${PREFIX}${SYMBOL}:\n    .incbin \"${INPUT}\"\n    .byte 0\n")
string(APPEND _s "    .balign 4\n    .globl ${PREFIX}${SYMBOL}Size\n${PREFIX}${SYMBOL}Size:\n    .long ${_size}\n")

if(NOT WINDOWS)
    string(APPEND _s ".section .note.GNU-stack,\"\",@progbits\n")
endif()

file(WRITE "${OUTPUT}.tmp" "${_s}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
