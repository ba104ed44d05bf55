# cmake -DMAP=<link map> -P check_delay_stubs.cmake
# Fails when the linker discarded a delay-load stub: its import slot would
# hold 0 and the program would call address 0 on first use of that function.
file(READ "${MAP}" _map)
string(FIND "${_map}" "Discarded input sections" _from)
string(FIND "${_map}" "Memory Configuration" _to)
if(_from EQUAL -1 OR _to EQUAL -1)
    message(FATAL_ERROR "${MAP}: not a GNU ld link map")
endif()
math(EXPR _length "${_to} - ${_from}")
string(SUBSTRING "${_map}" ${_from} ${_length} _discarded)
string(REGEX MATCHALL "[^\n]*_delay\\.a\\([^\n]*" _stubs "${_discarded}")
if(_stubs)
    list(LENGTH _stubs _count)
    list(GET _stubs 0 _first)
    message(FATAL_ERROR "${_count} delay-load stubs were discarded at link time, so their calls would go to "
                        "address 0 (first: ${_first}); see cmake/windows.cmake")
endif()
