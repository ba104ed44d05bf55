// Holds a file open the way a host application holds a loaded plug-in: read
// access, shared for reading only, so that nobody can delete, rename or
// overwrite it until the time is up.
//
//   hold_file.exe <path> <milliseconds>
//
// Prints "HOLDING <path>" once the file is open and "RELEASED" after closing
// it; ends with 1 when the file cannot be opened, 2 on wrong arguments.

#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain (int argc, wchar_t** argv)
{
    if (argc != 3)
    {
        std::fwprintf (stderr, L"usage: hold_file <path> <milliseconds>\n");
        return 2;
    }

    const auto milliseconds = std::wcstoul (argv[2], nullptr, 10);
    // No FILE_SHARE_DELETE and no FILE_SHARE_WRITE: as LoadLibrary does.
    auto file = ::CreateFileW (argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);

    if (file == INVALID_HANDLE_VALUE)
    {
        std::fwprintf (stderr, L"cannot open %ls: error %lu\n", argv[1], ::GetLastError());
        return 1;
    }

    std::wprintf (L"HOLDING %ls\n", argv[1]);
    std::fflush (stdout);
    ::Sleep (milliseconds);
    ::CloseHandle (file);
    std::wprintf (L"RELEASED\n");
    std::fflush (stdout);
    return 0;
}
