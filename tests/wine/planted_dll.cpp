// A stand-in for a DLL that an attacker drops next to a downloaded installer.
// It does nothing but leave "<its own path>.loaded" behind when a process
// loads it, which is what run-wine-tests.sh looks for.

#include <windows.h>

BOOL WINAPI DllMain (HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
    {
        wchar_t path[MAX_PATH + 8] = {};
        const auto length = ::GetModuleFileNameW (instance, path, MAX_PATH);

        if (length > 0 && length < MAX_PATH)
        {
            ::lstrcatW (path, L".loaded");
            auto file = ::CreateFileW (path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);

            if (file != INVALID_HANDLE_VALUE)
                ::CloseHandle (file);
        }
    }

    return TRUE;
}
