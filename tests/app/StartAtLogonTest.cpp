// "Windows の起動時に開始(&L)": the user's Run key entry of this program, chosen through the
// real context menu, its check mark read from the registry each time the menu opens.
#include "ClockFixture.h"
#include "ClockMenu.h"
#include "app/StartAtLogon.h"
#include "support/ImportHook.h"
#include "support/RunKey.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

constexpr const wchar_t* StartupCaption = L"Windows の起動時に開始(&L)";

LSTATUS WINAPI RefuseSet(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD)
{
    return ERROR_ACCESS_DENIED;
}

LSTATUS WINAPI RefuseDelete(HKEY, LPCWSTR)
{
    return ERROR_ACCESS_DENIED;
}

class StartAtLogonTest : public ClockFixture {
protected:
    void SetUp() override
    {
        ClockFixture::SetUp();
        name = Wide(StartAtLogonName());
        own = L"\"" + Wide(ModuleFileName()) + L"\"";
        DeleteRunValue(name);
    }
    void TearDown() override
    {
        DeleteRunValue(name);
        ClockFixture::TearDown();
    }
    // Opens the window submenu and notes the item's check mark; then chooses the item, or closes
    // the menu.
    std::optional<bool> StartupMark(bool choose)
    {
        std::optional<bool> checked;
        InClockMenu(form, {[] { TypeInMenu('w'); },
                           [&] {
                               if (const auto item = ShownMenuItem(StartupCaption))
                                   checked = (item->fState & MFS_CHECKED) != 0;
                           },
                           [choose] {
                               if (choose)
                                   TypeInMenu('l');
                           }});
        return checked;
    }
    std::optional<bool> ChooseStartup() { return StartupMark(true); }

    std::wstring name;
    std::wstring own;
};

} // namespace

TEST_F(StartAtLogonTest, TheItemWritesThisProgramsQuotedPathAndUncheckingRemovesIt)
{
    EXPECT_EQ(name, L"qim_tests");
    SetRunValue(L"QimTestOtherProgram", L"\"C:\\other.exe\"");

    EXPECT_EQ(ChooseStartup(), false);
    EXPECT_EQ(RunValue(name), own);
    EXPECT_EQ(ChooseStartup(), true);
    EXPECT_EQ(RunValue(name), std::nullopt);
    EXPECT_EQ(StartupMark(false), false) << "the mark follows the registry";

    EXPECT_EQ(RunValue(L"QimTestOtherProgram"), L"\"C:\\other.exe\"");
    DeleteRunValue(L"QimTestOtherProgram");
}

// What the Run key holds under this program's name when the menu opens: the mark shows whether it
// starts this copy from where it is now, and choosing an unchecked item writes this path.
TEST_F(StartAtLogonTest, AnEntryThatPointsElsewhereShowsUncheckedAndChoosingItWritesThisPath)
{
    std::wstring upper = own;
    CharUpperW(upper.data());
    const struct {
        const char* what;
        std::wstring data;
        bool checked;
    } cases[] = {
        {"the folder was moved", L"\"C:\\Old place\\qim_tests.exe\"", false},
        {"the path without quotes", Wide(ModuleFileName()), false},
        {"the same path in capitals", upper, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetRunValue(name, c.data);
        EXPECT_EQ(ChooseStartup(), c.checked);
        EXPECT_EQ(RunValue(name), c.checked ? std::nullopt : std::optional(own));
    }
}

TEST_F(StartAtLogonTest, ARefusedWriteOrDeleteShowsOneMessageAndLeavesTheRegistryAsItIs)
{
    const std::string title = Application->Title();
    Application->SetTitle("QIM");
    for (const bool starting : {false, true}) {
        SCOPED_TRACE(starting ? "unchecking" : "checking");
        if (starting)
            SetRunValue(name, own);
        MessageBoxWatcher boxes("QIM");
        {
            const ImportHook refuseSet("advapi32.dll", "RegSetValueExW", &RefuseSet);
            const ImportHook refuseDelete("advapi32.dll", "RegDeleteValueW", &RefuseDelete);
            ASSERT_TRUE(refuseSet.Original() && refuseDelete.Original());
            EXPECT_EQ(ChooseStartup(), starting);
            EXPECT_EQ(RunValue(name), starting ? std::optional(own) : std::nullopt);
        }
        PumpUntil([&] { return boxes.Count() > 0; }, std::chrono::seconds(5));
        PumpMessages(std::chrono::milliseconds(300));
        EXPECT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.LastText(),
                  Utf8(u8"Windows の起動時に開始する設定をレジストリに書き込めません。\n") +
                      SysErrorMessage(ERROR_ACCESS_DENIED));
        EXPECT_EQ(StartupMark(false), starting) << "the mark is the registry's";
        DeleteRunValue(name);
    }
    Application->SetTitle(title);
}
