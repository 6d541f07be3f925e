/*
 * Drives a real popup menu from the thread that is blocked in its modal loop. The steps wait in a
 * shared queue, and a thread timer takes one off per tick while the menu's own loop dispatches
 * messages. Key steps post to the shown menu window, and readers walk the process's visible menu
 * windows and query their items. The queue is a single global, so one menu run must finish before
 * the next begins.
 */
#include "ClockMenu.h"

#include "support/WindowTest.h"
#include "toolkit/SysUtils.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

std::vector<std::function<void()>> pending;

void CALLBACK RunNextStep(HWND, UINT, UINT_PTR, DWORD)
{
    if (pending.empty())
        return;
    // Taken out of the queue before it runs, so the callable stays alive and a further tick would
    // find the next step, not this one.
    auto step = std::move(pending.front());
    pending.erase(pending.begin());
    step();
}

HWND ShownMenuWindow()
{
    return FindProcessWindow(GetCurrentProcessId(), "#32768");
}

} // namespace

namespace {

// Runs the steps while `open` runs the menu's loop.
void InMenu(std::vector<std::function<void()>> steps, const std::function<void()>& open)
{
    pending = std::move(steps);
    // Runs as the last step, so a menu that the steps left open cannot keep open() from returning.
    pending.push_back([] {
        if (ShownMenuWindow())
            EndMenu();
    });
    // With no window given, the ticks come through this thread's message loop, which during open()
    // is the menu's.
    const UINT_PTR timer = SetTimer(nullptr, 0, 40, &RunNextStep);
    open();
    KillTimer(nullptr, timer);
    // A menu that closed early leaves steps behind; they must not run in the next menu.
    pending.clear();
}

} // namespace

void InClockMenu(TfrmMain* form, std::vector<std::function<void()>> steps)
{
    InMenu(std::move(steps), [form] {
        POINT at{form->ClientWidth() - 5, form->ClientHeight() - 5};
        ClientToScreen(form->Handle(), &at);
        SendMessageW(form->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form->Handle()),
                     MAKELPARAM(at.x, at.y));
    });
}

void InTrayMenu(TfrmMain* form, std::vector<std::function<void()>> steps)
{
    InMenu(std::move(steps), [form] {
        // As the shell reports a right press on the icon to its callback window.
        SendMessageW(CallbackWindow->Handle(), TrayCallbackMessage,
                     static_cast<WPARAM>(form->TrayIcon1->IconId()), WM_RBUTTONDOWN);
    });
}

void TypeInMenu(char accessKey)
{
    // Posted, not sent, so that the menu loop fetches the key itself after the step has returned.
    PostMessageW(ShownMenuWindow(), WM_CHAR, static_cast<WPARAM>(accessKey), 1);
}

void PressInMenu(WORD key)
{
    PostKey(ShownMenuWindow(), key);
}

namespace {

// Each item of every shown menu of this process, with its caption, until `found` takes one.
std::optional<MENUITEMINFOW> FindShownItem(
    const std::function<bool(const MENUITEMINFOW&, std::wstring_view)>& found)
{
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, L"#32768", nullptr))) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        // Other programs' menus share the class name, and hidden menu windows are passed over.
        if (process != GetCurrentProcessId() || !IsWindowVisible(window))
            continue;
        auto menu = reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0));
        for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
            wchar_t text[128] = {};
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
            info.dwTypeData = text;
            info.cch = static_cast<UINT>(std::size(text));
            if (GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info) && found(info, text)) {
                // The caption buffer ends with this scope, so the returned copy must not point
                // into it.
                info.dwTypeData = nullptr;
                return info;
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<MENUITEMINFOW> ShownMenuItem(std::wstring_view caption)
{
    return FindShownItem(
        [caption](const MENUITEMINFOW&, std::wstring_view text) { return text == caption; });
}

std::vector<std::string> ShownMenuCaptions()
{
    std::vector<std::string> captions;
    FindShownItem([&](const MENUITEMINFOW&, std::wstring_view text) {
        // Never accepting an item makes the search visit them all.
        captions.push_back(Utf8(text));
        return false;
    });
    return captions;
}

std::vector<std::function<void()>> ChooseOpacity(int percent)
{
    const auto level = std::find(OpacityLevels.begin(), OpacityLevels.end(), percent);
    // The submenu opens with its first item, "100%", selected.
    std::vector<std::function<void()>> steps = {[] { TypeInMenu('w'); }, [] { TypeInMenu('t'); }};
    // One VK_DOWN for each level before the wanted one: none for the first, two for the third.
    for (auto down = OpacityLevels.begin(); down != level; ++down)
        steps.push_back([] { PressInMenu(VK_DOWN); });
    steps.push_back([] { PressInMenu(VK_RETURN); });
    return steps;
}
