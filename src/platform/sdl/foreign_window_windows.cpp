// On Windows a foreign window is a window handle (HWND), as the settings'
// window gives a screen saver for its preview. The documented way to draw in
// it is a child window of the saver's own inside it: SDL draws in that one as
// in a window of its own process. Wine shows no child window that a process
// puts into another process's window, whether drawn with GDI or Direct3D,
// so there SDL draws in the foreign window itself, which works as
// long as nothing needs its messages: SDL cannot hook a window of another
// process. Either way the window's end is seen by asking Windows each frame.
#include "foreign_window.h"

#include <SDL_syswm.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

HWND own_child = nullptr; // inside the foreign window, where one is made

HWND handle_of(std::uint64_t id) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id)); }

bool under_wine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool child_windows_show()
{
    // For measuring either way on one system.
    const char* forced = SDL_getenv("INTRO_PREVIEW_IN");
    if (forced != nullptr)
        return SDL_strcmp(forced, "child") == 0;
    return !under_wine();
}

HWND make_child(HWND owner)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW type{};
    type.lpfnWndProc = DefWindowProcW;
    type.hInstance = instance;
    type.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    type.lpszClassName = L"intro picture";
    RegisterClassW(&type);
    RECT area{};
    GetClientRect(owner, &area);
    // Disabled: the owner's clicks stay the owner's.
    return CreateWindowExW(0, type.lpszClassName, L"intro", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0, area.right,
                           area.bottom, owner, nullptr, instance, nullptr);
}

} // namespace

const char* foreign_window_driver() { return "windows"; }

std::uint64_t root_window_id() { return 0; }

bool foreign_window_exists(std::uint64_t id) { return IsWindow(handle_of(id)) != 0; }

void* window_to_draw_in(std::uint64_t id)
{
    const HWND owner = handle_of(id);
    if (own_child == nullptr && child_windows_show())
        own_child = make_child(owner);
    return own_child != nullptr ? own_child : owner;
}

void follow_foreign_window(SDL_Window*) {}

bool foreign_window_remains(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || IsWindow(info.info.win.window) == 0)
        return false;
    if (own_child != nullptr) {
        // The child fills the foreign window as it changes size; SDL sees
        // its own window resized.
        RECT outer{};
        RECT inner{};
        GetClientRect(GetParent(own_child), &outer);
        GetClientRect(own_child, &inner);
        if (outer.right != inner.right || outer.bottom != inner.bottom)
            SetWindowPos(own_child, nullptr, 0, 0, outer.right, outer.bottom,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return true;
}
