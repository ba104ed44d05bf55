# A 64-bit build of the same program, for trying the Windows code under Wine
# on systems that cannot run 32-bit programs (kernels with ia32_emulation=off,
# where Debian's Wine runs 64-bit Windows programs only). The installer that
# ships is the 32-bit one (cmake/toolchain-mingw-i686.cmake).
#   tools/setup-windows.sh --x86_64
#   cmake -S . -B build-win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake
set(KESTRUNE_MINGW_TRIPLE x86_64-w64-mingw32)
include("${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-i686.cmake")
set(CMAKE_SYSTEM_PROCESSOR AMD64)
