// platform::restrictDllSearchPath() for Windows. Kept free of JUCE so that
// tests/wine can build the very same code into a small probe program.

#ifdef _WIN32

    #ifndef WIN32_LEAN_AND_MEAN
        #define WIN32_LEAN_AND_MEAN
    #endif
    #include <windows.h>
    // delayimp.h needs windows.h first.
    #include <delayimp.h>

namespace
{
// The DLLs that are not KnownDLLs are delay-loaded (cmake/windows.cmake).
// The first of them loads during static initialisation, before WinMain can
// restrict the search path (JUCE seeds its random numbers with timeGetTime),
// and Windows 7 without SetDefaultDllDirectories keeps the program's folder
// first in the search: so each one is loaded by its full path in the system
// folder instead of by name.
FARPROC WINAPI loadDelayedDllFromSystemFolder (unsigned notification, PDelayLoadInfo info)
{
    if (notification != dliNotePreLoadLibrary || info == nullptr || info->szDll == nullptr)
        return nullptr;

    char path[MAX_PATH] = {};
    const auto folderLength = ::GetSystemDirectoryA (path, MAX_PATH);
    const auto nameLength = ::lstrlenA (info->szDll);

    if (folderLength == 0 || folderLength + 1 + static_cast<UINT> (nameLength) >= MAX_PATH)
        return nullptr;

    ::lstrcatA (path, "\\");
    ::lstrcatA (path, info->szDll);
    // FARPROC goes through void* to keep GCC's cast warning quiet.
    return reinterpret_cast<FARPROC> (reinterpret_cast<void*> (::LoadLibraryA (path)));
}
} // namespace

// Read by MinGW-w64's delay-load helper before it loads a DLL; delayimp.h
// declares it. The braces give it C linkage without the storage class
// `extern`, which beside an initialiser draws a warning.
extern "C"
{
    PfnDliHook __pfnDliNotifyHook2 = loadDelayedDllFromSystemFolder;
}

namespace platform
{
void restrictDllSearchPath();

void restrictDllSearchPath()
{
    // An elevated installer usually starts from the Downloads folder, where a
    // web page can have dropped a DLL named like a system one (version.dll,
    // winmm.dll, ...). From here on every DLL, including those that system
    // DLLs load for us, comes from System32 only. The DLLs in the import
    // table are loaded before this runs: cmake/windows.cmake keeps that table
    // to KnownDLLs and delay-loads the rest.
    constexpr DWORD loadLibrarySearchSystem32 = 0x800; // LOAD_LIBRARY_SEARCH_SYSTEM32

    using SetDefaultDllDirectoriesFunction = BOOL (WINAPI*) (DWORD);

    if (auto* kernel32 = ::GetModuleHandleW (L"kernel32.dll"))
    {
        // Looked up at run time: Windows Vista and 7 without KB2533623 lack
        // it, and a missing import would stop the program from starting.
        // (FARPROC goes through void* to keep GCC's cast warning quiet.)
        auto setDefaultDllDirectories = reinterpret_cast<SetDefaultDllDirectoriesFunction> (
            reinterpret_cast<void*> (::GetProcAddress (kernel32, "SetDefaultDllDirectories")));

        if (setDefaultDllDirectories != nullptr && setDefaultDllDirectories (loadLibrarySearchSystem32))
            return;
    }

    // The fallback takes only the current folder out of the search order;
    // the program's own folder stays first there.
    ::SetDllDirectoryW (L"");
}
} // namespace platform

#endif
