// Loads a system DLL that is not a KnownDLL by its bare name, the way JUCE
// and the system's own DLLs load their helpers, and prints the file it got.
//
//   dll_search_probe.exe restricted|unrestricted <dll name>
//
// "restricted" first makes the installer's own restrictDllSearchPath() call;
// run-wine-tests.sh plants a fake DLL of that name beside this program and
// checks which one was loaded. Exit status: 0 loaded, 1 not loaded, 2 usage.

#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace platform
{
void restrictDllSearchPath();
}

int wmain (int argc, wchar_t** argv)
{
    if (argc != 3)
        return 2;

    if (std::wcscmp (argv[1], L"restricted") == 0)
        platform::restrictDllSearchPath();
    else if (std::wcscmp (argv[1], L"unrestricted") != 0)
        return 2;

    auto* module = ::LoadLibraryW (argv[2]);

    if (module == nullptr)
    {
        std::printf ("not loaded (error %lu)\n", ::GetLastError());
        return 1;
    }

    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW (module, path, MAX_PATH);
    std::printf ("loaded %ls\n", path);
    return 0;
}
