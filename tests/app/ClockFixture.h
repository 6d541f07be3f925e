#pragma once
// A clock window made fresh for each test, shown, with no settings file beside the test program.

#include "app/Main.h"
#include "support/QimTest.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

#include <string>

class ClockFixture : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        DeleteFileW(Wide(SettingsPath()).c_str());
        form = new TfrmMain(Application);
        form->Show();
        PumpMessages(std::chrono::milliseconds(20));
    }
    void TearDown() override
    {
        delete form;
        DeleteFileW(Wide(SettingsPath()).c_str());
    }
    static std::string SettingsPath() { return ChangeFileExt(ModuleFileName(), ".INI"); }
    // Counts the showings of the clock's context menu; each menu ends as soon as its loop runs.
    void CountMenus(int& Count)
    {
        form->PopupMenu1->OnPopup = [&Count](TObject*) {
            ++Count;
            SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
                KillTimer(nullptr, id);
                EndMenu();
            });
        };
    }
    // A mouse message of the tray icon, as the shell sends it to the icon's callback window.
    void SendToIcon(LPARAM MouseMessage)
    {
        SendMessageA(CallbackWindow->Handle(), TrayCallbackMessage,
                     static_cast<WPARAM>(form->TrayIcon1->IconId()), MouseMessage);
    }

    TfrmMain* form = nullptr;
};
