// What the settings' window does for a screen saver's preview, for the tests:
// a window of a preview's size at a given place, its handle printed on
// standard output as the saver is given it. The line "destroy" on standard
// input destroys the window and prints "destroyed"; the end of standard
// input ends the program.
//
// usage: preview_host X Y WIDTH HEIGHT
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

constexpr UINT destroy_request = WM_APP;
DWORD main_thread = 0;

DWORD WINAPI read_requests(void*)
{
    char line[64];
    while (std::fgets(line, sizeof line, stdin) != nullptr)
        if (std::strncmp(line, "destroy", 7) == 0)
            PostThreadMessageW(main_thread, destroy_request, 0, 0);
    PostThreadMessageW(main_thread, WM_QUIT, 0, 0);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 5) {
        std::fputs("usage: preview_host X Y WIDTH HEIGHT\n", stderr);
        return 2;
    }
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW type{};
    type.lpfnWndProc = DefWindowProcW;
    type.hInstance = instance;
    type.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    type.lpszClassName = L"preview host";
    RegisterClassW(&type);
    // No frame: the window is all client area, where the saver draws.
    HWND window = CreateWindowExW(0, type.lpszClassName, L"preview host", WS_POPUP | WS_VISIBLE, std::atoi(argv[1]),
                                  std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), nullptr, nullptr,
                                  instance, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "preview_host: no window: error %lu\n", GetLastError());
        return 1;
    }
    std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
    std::fflush(stdout);

    main_thread = GetCurrentThreadId();
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE); // the thread's queue, before the reader posts to it
    CreateThread(nullptr, 0, read_requests, nullptr, 0, nullptr);
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == destroy_request) {
            DestroyWindow(window);
            std::puts("destroyed");
            std::fflush(stdout);
            continue;
        }
        DispatchMessageW(&message);
    }
    return 0;
}
