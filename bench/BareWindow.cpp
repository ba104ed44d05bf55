// The floor of the installer's launch to window under Wine: a plain Win32
// window with the installer's manifest and client size (800 x 600), shown and
// painted, then "STARTED" as the autopilot prints it once its window is
// shown. Nothing else: no archive, no fonts of its own, no message boxes.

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

    RECT bounds { 0, 0, 800, 600 };
    AdjustWindowRectEx (&bounds, WS_OVERLAPPEDWINDOW, FALSE, 0);
    auto* window = CreateWindowExW (0, windowClass.lpszClassName, L"Bare window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, bounds.right - bounds.left, bounds.bottom - bounds.top, nullptr, nullptr, instance, nullptr);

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
