// The floor of the installer's launch to window under Wine: a plain Win32
// window of about the installer's size, shown and painted, then "STARTED" as
// the autopilot prints it once its window is shown. Nothing else: no
// archive, no fonts, no message boxes.

#include <cstdio>
#include <windows.h>

static LRESULT CALLBACK windowProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
    {
        PostQuitMessage (0);
        return 0;
    }

    return DefWindowProcW (window, message, wParam, lParam);
}

int WINAPI WinMain (HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW (nullptr, MAKEINTRESOURCEW (32512)); // IDC_ARROW
    windowClass.hbrBackground = (HBRUSH) GetStockObject (LTGRAY_BRUSH);
    windowClass.lpszClassName = L"KestruneBareWindow";

    if (RegisterClassW (&windowClass) == 0)
        return 1;

    auto* window = CreateWindowExW (0, windowClass.lpszClassName, L"Bare window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 800, 600, nullptr, nullptr, instance, nullptr);

    if (window == nullptr)
        return 1;

    ShowWindow (window, SW_SHOW);
    UpdateWindow (window);
    std::printf ("STARTED\n");
    std::fflush (stdout);

    DestroyWindow (window);
    MSG message;

    while (GetMessageW (&message, nullptr, 0, 0) > 0)
    {
        TranslateMessage (&message);
        DispatchMessageW (&message);
    }

    return 0;
}
