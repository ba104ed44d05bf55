# Authenticode signing of the shipped exe, by the same script as
# tools/make-installer.sh (tools/sign-exe.sh, osslsigncode, SHA-256). With
# KESTRUNE_SIGN_PKCS12 set, the target Kestrune_signed (part of "all") writes
# signed/Kestrune.exe; Kestrune.exe itself stays unsigned, the bytes that
# rebuild identically. The password is never a cache variable: it is read
# from KESTRUNE_SIGN_PASSWORD_FILE or, when that is empty, from the
# environment variable KESTRUNE_SIGN_PASSWORD of the build.

set(KESTRUNE_SIGN_PKCS12 "" CACHE FILEPATH "PKCS#12 file with the code-signing key and certificate (empty: no signing)")
set(KESTRUNE_SIGN_PASSWORD_FILE "" CACHE FILEPATH "File holding the PKCS#12 password (empty: $KESTRUNE_SIGN_PASSWORD)")
set(KESTRUNE_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 timestamp server (empty: no timestamp)")

if(NOT WIN32 OR NOT KESTRUNE_SIGN_PKCS12)
    return()
endif()

set(_signed "${CMAKE_BINARY_DIR}/signed/Kestrune.exe")
set(_args --pkcs12 "${KESTRUNE_SIGN_PKCS12}")
get_target_property(_unsigned Kestrune_installer KESTRUNE_INSTALLER)
set(_depends Kestrune_installer "${_unsigned}" "${KESTRUNE_SIGN_PKCS12}")
if(KESTRUNE_SIGN_PASSWORD_FILE)
    list(APPEND _args --password-file "${KESTRUNE_SIGN_PASSWORD_FILE}")
    list(APPEND _depends "${KESTRUNE_SIGN_PASSWORD_FILE}")
endif()
if(KESTRUNE_SIGN_TIMESTAMP_URL)
    list(APPEND _args --timestamp "${KESTRUNE_SIGN_TIMESTAMP_URL}")
endif()
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/signed")
add_custom_command(
    OUTPUT "${_signed}"
    COMMAND bash "${PROJECT_SOURCE_DIR}/tools/sign-exe.sh" ${_args} "${_unsigned}" "${_signed}"
    DEPENDS ${_depends} "${PROJECT_SOURCE_DIR}/tools/sign-exe.sh"
    COMMENT "Signing Kestrune.exe with ${KESTRUNE_SIGN_PKCS12}"
    VERBATIM)
add_custom_target(Kestrune_signed ALL DEPENDS "${_signed}")
