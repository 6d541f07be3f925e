// The clock window's tray icon: its settings, the double click, the always-on-top change and the
// menu switched off while a modal dialog is open.
#include "ClockFixture.h"
#include "support/FileDialogDriver.h"
#include "support/ImportHook.h"
#include "support/QimTest.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ShellCall {
    DWORD action;
    HWND window;
    UINT flags;
};
std::vector<ShellCall> shellCalls;

BOOL WINAPI RecordingShellNotify(DWORD action, PNOTIFYICONDATAW data)
{
    shellCalls.push_back({action, data->hWnd, data->uFlags});
    return Shell_NotifyIconW(action, data);
}

class ClockTrayTest : public ClockFixture {
protected:
    void TearDown() override
    {
        TTrayIcon::SetShellNotify(nullptr);
        ClockFixture::TearDown();
    }
};

} // namespace

TEST_F(ClockTrayTest, ShowsTheProgramsSmallIconWithTheTipQIM)
{
    TTrayIcon* icon = form->TrayIcon1;
    EXPECT_TRUE(icon->Registered());
    EXPECT_EQ(icon->TipHelp(), "QIM");
    EXPECT_EQ(icon->Icon()->Width(), 16);
    EXPECT_EQ(icon->Icon()->Height(), 16);
    EXPECT_EQ(icon->RBPopupMenu(), form->PopupMenu1);
    EXPECT_TRUE(icon->AutoPopup());
    EXPECT_EQ(GetParent(CallbackWindow->Handle()), form->Handle());
}

TEST_F(ClockTrayTest, DoubleClickOnTheIconHidesAndShowsTheClock)
{
    SendToIcon(WM_LBUTTONDOWN);
    SendToIcon(WM_LBUTTONUP);
    SendToIcon(WM_LBUTTONDBLCLK);
    SendToIcon(WM_LBUTTONUP);
    EXPECT_FALSE(IsWindowVisible(form->Handle()));
    EXPECT_EQ(form->pomVisible->Caption(), Utf8(u8"表示(&V)"));
    SendToIcon(WM_LBUTTONDBLCLK);
    SendToIcon(WM_LBUTTONUP);
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    EXPECT_EQ(form->pomVisible->Caption(), Utf8(u8"非表示(&V)"));
}

TEST_F(ClockTrayTest, TheIconSurvivesTheAlwaysOnTopChange)
{
    TTrayIcon::SetShellNotify(RecordingShellNotify);
    shellCalls.clear();
    const HWND before = CallbackWindow->Handle();
    form->pomStayOn->Click();
    ASSERT_EQ(shellCalls.size(), 2u);
    EXPECT_EQ(shellCalls[0].action, static_cast<DWORD>(NIM_DELETE));
    EXPECT_EQ(shellCalls[0].window, before);
    EXPECT_EQ(shellCalls[1].action, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(shellCalls[1].window, CallbackWindow->Handle());
    EXPECT_NE(CallbackWindow->Handle(), before) << "the window was made again";
    EXPECT_TRUE(form->TrayIcon1->Registered());

    // The icon still answers: a double click hides the clock.
    SendToIcon(WM_LBUTTONDBLCLK);
    EXPECT_FALSE(IsWindowVisible(form->Handle()));
}

TEST_F(ClockTrayTest, ThePictureDialogSwitchesTheIconsMenuOffWhileItIsOpen)
{
    int menus = 0;
    CountMenus(menus);
    bool autoPopupDuringDialog = true;
    FileDialogDriver driver([&](HWND dialog) {
        // Sent from the driver's thread: handled on the GUI thread inside the dialog's loop.
        SendToIcon(WM_RBUTTONDOWN);
        autoPopupDuringDialog = form->TrayIcon1->AutoPopup();
        FileDialogDriver::Cancel(dialog);
    });
    form->pomBGC->Click();
    EXPECT_TRUE(driver.Finished());
    EXPECT_FALSE(autoPopupDuringDialog);
    EXPECT_EQ(menus, 0);
    EXPECT_TRUE(form->TrayIcon1->AutoPopup());

    SendToIcon(WM_RBUTTONDOWN);
    EXPECT_EQ(menus, 1) << "the menu opens again after the dialog";
}

namespace {
bool shellReady = false;
int refusedAdds = 0;

// A notification area that is not there yet until shellReady.
BOOL WINAPI LateShellNotify(DWORD action, PNOTIFYICONDATAW data)
{
    if (action == NIM_ADD && !shellReady) {
        ++refusedAdds;
        return FALSE;
    }
    return Shell_NotifyIconW(action, data);
}
} // namespace

TEST(ClockTrayStart, ARefusedIconAtStartIsShownOnceAndAddedWhenTheShellComes)
{
    EnsureApplication();
    const std::string ini = ChangeFileExt(ModuleFileName(), ".INI");
    WritePrivateProfileStringA("Window", "StayOn", "0", ini.c_str());
    WritePrivateProfileStringA("Window", "Left", "33", ini.c_str());
    WritePrivateProfileStringA("Clock", "FS", "20", ini.c_str());
    shellReady = false;
    refusedAdds = 0;
    TTrayIcon::SetShellNotify(LateShellNotify);
    std::vector<std::string> errors;
    Application->OnException = [&](TObject*, const std::string& message) {
        errors.push_back(message);
    };
    TfrmMain* form = nullptr;
    ASSERT_NO_THROW(form = new TfrmMain(Application));
    Application->OnException = nullptr;

    EXPECT_GE(refusedAdds, 2) << "the layout's add and the one after the style change";
    EXPECT_EQ(errors, std::vector<std::string>{Utf8(u8"タスクトレイにアイコンを登録できません。")});
    // The settings were all read, the style and its check mark agree, and the clock ticks.
    EXPECT_EQ(form->Left(), 33);
    EXPECT_EQ(form->shlTime->Font()->Size(), 20);
    EXPECT_FALSE(form->pomStayOn->Checked());
    EXPECT_EQ(form->FormStyle(), fsNormal);
    EXPECT_FALSE(form->shlTime->Caption().empty());
    EXPECT_TRUE(form->TrayIcon1->Visible());
    EXPECT_FALSE(form->TrayIcon1->Registered());

    shellReady = true;
    PostMessageA(HWND_BROADCAST, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return form->TrayIcon1->Registered(); }, std::chrono::seconds(5)));

    delete form;
    TTrayIcon::SetShellNotify(nullptr);
    DeleteFileW(Wide(ini).c_str());
}

namespace {
SYSTEMTIME fakeNow{};
void WINAPI ReadFakeClock(FILETIME* Time)
{
    SystemTimeToFileTime(&fakeNow, Time);
}

std::vector<NOTIFYICONDATAW> modified;
BOOL WINAPI RecordingModify(DWORD action, PNOTIFYICONDATAW data)
{
    if (action == NIM_MODIFY)
        modified.push_back(*data);
    return Shell_NotifyIconW(action, data);
}

SYSTEMTIME LocalOf(const SYSTEMTIME& universal)
{
    FILETIME file{}, local{};
    SystemTimeToFileTime(&universal, &file);
    FileTimeToLocalFileTime(&file, &local);
    SYSTEMTIME time{};
    FileTimeToSystemTime(&local, &time);
    return time;
}
} // namespace

// The pointer coming to the icon of a hidden clock, which does not tick: the tip that the icon
// hands to the shell holds "QIM", the date in the user's long date format, the time line and the
// Internet Time line of that moment; without the Internet Time line while the clock hides it.
TEST_F(ClockTrayTest, TheTipShowsTheDateTimeAndBeatOfTheMomentThePointerComes)
{
    TTrayIcon::SetShellNotify(RecordingModify);
    SendToIcon(WM_LBUTTONDBLCLK);
    ASSERT_FALSE(IsWindowVisible(form->Handle()));
    const ImportHook<decltype(&GetSystemTimeAsFileTime)> clock(
        "kernel32.dll", "GetSystemTimeAsFileTime", &ReadFakeClock);
    ASSERT_TRUE(clock.Original());
    struct Case {
        SYSTEMTIME universal;
        bool itLine;
        const char* beat;
    };
    const auto utc = [](WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
        return SYSTEMTIME{year, month, 0, day, hour, minute, second, 0};
    };
    const Case cases[] = {
        {utc(2026, 12, 16, 12, 0, 5), true, "@541"},
        // Midnight of UTC+1 begins a beat day: a new date somewhere, the beat @000.
        {utc(2026, 12, 31, 23, 0, 0), true, "@000"},
        {utc(2027, 1, 1, 9, 30, 59), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beat);
        form->shlIT->SetVisible(c.itLine);
        fakeNow = c.universal;
        modified.clear();
        SendToIcon(WM_MOUSEMOVE);
        ASSERT_EQ(modified.size(), 1u);
        const NOTIFYICONDATAW& data = modified.back();
        EXPECT_TRUE(data.uFlags & NIF_TIP);
        EXPECT_GE(data.cbSize, NOTIFYICONDATAW_V2_SIZE)
            << "a record whose tip holds 128 characters";

        const SYSTEMTIME local = LocalOf(c.universal);
        wchar_t date[100];
        ASSERT_GT(GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_LONGDATE, &local, nullptr, date,
                                  std::size(date), nullptr),
                  0);
        EXPECT_NE(std::wstring(date).find(std::to_wstring(local.wYear)), std::wstring::npos);
        std::string expected =
            "QIM\n" + Utf8(std::wstring(date)) + '\n' +
            FormatLongTime(UserTimeFormat(), local.wHour, local.wMinute, local.wSecond);
        if (c.itLine)
            expected += std::string("\n") + c.beat;
        EXPECT_EQ(Utf8(std::wstring(data.szTip)), expected);
        EXPECT_EQ(form->TrayIcon1->TipHelp(), expected);
    }
    // The pointer moving on within the same second sends nothing new.
    modified.clear();
    SendToIcon(WM_MOUSEMOVE);
    EXPECT_TRUE(modified.empty());
}

namespace {
bool refuseModify = false;
BOOL WINAPI RefusingModify(DWORD action, PNOTIFYICONDATAW data)
{
    if (action == NIM_MODIFY && refuseModify) {
        SetLastError(ERROR_TIMEOUT);
        return FALSE;
    }
    return RecordingModify(action, data);
}
} // namespace

// A busy shell that times out refuses the new tip: no message for a tooltip, the icon stays, and
// the next second's tip reaches the shell.
TEST_F(ClockTrayTest, ARefusedTipShowsNoMessageAndTheNextOneIsSent)
{
    const ImportHook<decltype(&GetSystemTimeAsFileTime)> clock(
        "kernel32.dll", "GetSystemTimeAsFileTime", &ReadFakeClock);
    fakeNow = SYSTEMTIME{2026, 12, 0, 16, 12, 0, 5, 0};
    TTrayIcon::SetShellNotify(RefusingModify);
    std::vector<std::string> errors;
    Application->OnException = [&](TObject*, const std::string& message) {
        errors.push_back(message);
    };
    refuseModify = true;
    SendToIcon(WM_MOUSEMOVE);
    refuseModify = false;
    Application->OnException = nullptr;
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_TRUE(form->TrayIcon1->Registered());

    modified.clear();
    fakeNow.wSecond = 6;
    SendToIcon(WM_MOUSEMOVE);
    ASSERT_EQ(modified.size(), 1u);
    EXPECT_NE(std::wstring(modified.back().szTip).find(L"QIM"), std::wstring::npos);
}
