# The size of the shipped Windows exe: code the installer never runs stays
# out of it. The Linux build, for development and its benchmarks, is as JUCE
# recommends. The benchmark prints the exe's size without its archive
# (bench/run_benchmarks.py, section 0).
#
# - -Os in place of JUCE's -O3: a quarter smaller, and the plan and the
#   writing under Wine are no slower (bench/RESULTS.md, 2026-12-17); inflate and CRC-32
#   are zlib's, built by Debian.
# - Every function and variable in a section of its own, so that the linker
#   drops what nothing reaches. That drops data and C code; the MinGW
#   linker keeps every C++ function that has an unwind table entry.
# - The standard streams and the C++ locales are kept out of every build
#   (cmake/patches/no-iostream-in-standard-header.patch,
#   string-numbers-without-locale.patch).
# - libpng and libjpeg are built for size, without unwind tables
#   (tools/lib/setup-windows.sh).

if(NOT MINGW)
    return()
endif()

get_target_property(_juce_config_flags juce_recommended_config_flags INTERFACE_COMPILE_OPTIONS)
list(TRANSFORM _juce_config_flags REPLACE "-O3" "-Os")
set_target_properties(juce_recommended_config_flags PROPERTIES INTERFACE_COMPILE_OPTIONS "${_juce_config_flags}")
foreach(_lang C CXX)
    string(REPLACE "-O3" "-Os" CMAKE_${_lang}_FLAGS_RELEASE "${CMAKE_${_lang}_FLAGS_RELEASE}")
endforeach()

target_compile_options(kestrune_juce PUBLIC -ffunction-sections -fdata-sections)
target_link_options(kestrune_juce INTERFACE -Wl,--gc-sections)
