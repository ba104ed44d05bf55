#pragma once

/** The installer's own name: the application's, its settings file's and the
    folder below the vendor's that holds it, and on systems other than
    Windows the folder in which the stand-in program-files folders lie.
    Earlier settings are found by it, so it never changes. */
inline constexpr const char* applicationName = "Kestrune";
