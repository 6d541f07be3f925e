// Activation after the modal forms close while another program shows a window: the clock must be
// the active (foreground) window again, and its next context menu must take keys.
#include "ClockFixture.h"
#include "app/About.h"
#include "app/Option.h"
#include "support/WindowTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace std::chrono_literals;

HWND OtherProgramWindow()
{
    return FindWindowA("Notepad", nullptr);
}

class ModalActivationTest : public ClockFixture {
protected:
    void SetUp() override
    {
        ClockFixture::SetUp();
        frmMain = form;
        frmOption = new TfrmOption(Application);
        frmAbout = new TfrmAbout(Application);
        // Another program with a window of its own, behind the clock (which stays on top).
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        char command[] = "notepad.exe";
        ASSERT_TRUE(CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &other));
        ASSERT_TRUE(PumpUntil([] { return IsWindowVisible(OtherProgramWindow()) != FALSE; }, 20s));
    }
    void TearDown() override
    {
        if (other.hProcess) {
            TerminateProcess(other.hProcess, 0);
            WaitForSingleObject(other.hProcess, 5000);
            CloseHandle(other.hProcess);
            CloseHandle(other.hThread);
        }
        delete frmAbout;
        frmAbout = nullptr;
        delete frmOption;
        frmOption = nullptr;
        frmMain = nullptr;
        ClockFixture::TearDown();
    }
    // Opens the clock's context menu as a right click does and presses Escape on the keyboard;
    // true if the menu took it.
    bool ContextMenuTakesKeys()
    {
        static bool timedOut;
        timedOut = false;
        // Each menu's own timers: one left pending would end the next case's menu before its key.
        UINT_PTR keyTimer = 0;
        UINT_PTR limitTimer = 0;
        form->PopupMenu1->OnPopup = [&](TObject*) {
            keyTimer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
                KillTimer(nullptr, id);
                PressKey(VK_ESCAPE);
            });
            limitTimer = SetTimer(nullptr, 0, 2000, [](HWND, UINT, UINT_PTR id, DWORD) {
                KillTimer(nullptr, id);
                timedOut = true;
                EndMenu();
            });
        };
        const RECT bounds = form->BoundsRect();
        SendMessageA(form->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form->Handle()),
                     MAKELPARAM(bounds.left + 10, bounds.top + 10));
        form->PopupMenu1->OnPopup = nullptr;
        KillTimer(nullptr, keyTimer);
        KillTimer(nullptr, limitTimer);
        return !timedOut;
    }

    PROCESS_INFORMATION other{};
};

} // namespace

TEST_F(ModalActivationTest, AfterEachWayOfClosingAModalFormTheClockIsActiveAndTakesKeys)
{
    struct Case {
        const char* name;
        TMenuItem* TfrmMain::*command;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"About: OK", &TfrmMain::pomAbout,
         [] { PostClick(frmAbout->Handle(), CentreOf(frmAbout->SpeedButton1)); }},
        {"About: Enter", &TfrmMain::pomAbout, [] { PostKey(frmAbout->Handle(), VK_RETURN); }},
        {"About: Escape", &TfrmMain::pomAbout, [] { PostKey(frmAbout->Handle(), VK_ESCAPE); }},
        {"About: closed", &TfrmMain::pomAbout,
         [] { PostMessageA(frmAbout->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"options: OK", &TfrmMain::pomOption,
         [] { PostClick(frmOption->Handle(), CentreOf(frmOption->sbtOK)); }},
        {"options: Cancel", &TfrmMain::pomOption,
         [] { PostClick(frmOption->Handle(), CentreOf(frmOption->sbtCancel)); }},
        {"options: Escape", &TfrmMain::pomOption, [] { PostKey(frmOption->Handle(), VK_ESCAPE); }},
        {"options: close box", &TfrmMain::pomOption,
         [] { PostMessageA(frmOption->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Asked again while another program's start, which Wine finishes late, takes it back.
        ASSERT_TRUE(PumpUntil(
            [&] {
                if (GetForegroundWindow() != form->Handle())
                    SetForegroundWindow(form->Handle());
                return GetForegroundWindow() == form->Handle();
            },
            5s));
        bool modalShown = false;
        RunSteps({[&] {
            modalShown = GetForegroundWindow() != form->Handle();
            c.close();
        }});
        (form->*c.command)->Click();
        EXPECT_TRUE(modalShown);
        EXPECT_EQ(GetForegroundWindow(), form->Handle());
        EXPECT_EQ(GetActiveWindow(), form->Handle());
        // And it keeps the activation. Wine settles the X focus of the closed form's window a
        // moment later; a menu opened before that may see its key go elsewhere, which Windows,
        // with no X focus to settle, never does.
        PumpMessages(300ms);
        EXPECT_EQ(GetForegroundWindow(), form->Handle());
        EXPECT_TRUE(ContextMenuTakesKeys());
    }
}
