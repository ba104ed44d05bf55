#!/usr/bin/env bash
# Exit status 0 when 32-bit x86 Linux programs run here (natively or through
# QEMU's binfmt_misc registration), 1 when they do not: Debian's Wine needs
# them to run the 32-bit Kestrune.exe (tools/lib/qemu-i386.sh,
# tools/wine-env.sh).
set -uo pipefail
dir=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-ia32.XXXXXX")
trap 'rm -rf "$dir"' EXIT
# The smallest 32-bit program: exit(0) through the 32-bit system call gate.
# shellcheck disable=SC2016 # assembler, not shell
printf '.globl _start\n_start:\n movl $1, %%eax\n xorl %%ebx, %%ebx\n int $0x80\n' >"$dir/exit.s"
as --32 -o "$dir/exit.o" "$dir/exit.s" && ld -m elf_i386 -o "$dir/exit" "$dir/exit.o" || exit 1
"$dir/exit" 2>/dev/null || exit 1
