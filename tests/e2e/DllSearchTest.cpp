// DLLs planted beside the program: with Wine told to prefer a DLL beside the program for these
// names (as Windows does for a DLL that is not one of its known system DLLs), stand-ins that leave
// a marker when loaded are put beside QIM.EXE. The clock must load none of them and still work,
// printer faces included.
#include "ClockProcess.h"
#include "support/WindowTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

const char* const Planted[] = {"uxtheme.dll", "dwmapi.dll", "winspool.drv"};

std::filesystem::path StubFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(path).parent_path() / "stubs";
}

// Every item of every combo box of the window, through the messages any process can send.
std::vector<std::wstring> ComboItems(HWND window)
{
    std::vector<HWND> combos;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM data) -> BOOL {
            char name[64] = {};
            GetClassNameA(child, name, sizeof name);
            if (std::string(name).find("ComboBox") != std::string::npos)
                reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&combos));
    std::vector<std::wstring> items;
    for (HWND combo : combos) {
        const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            const LRESULT size = SendMessageW(combo, CB_GETLBTEXTLEN, i, 0);
            if (size < 0)
                continue;
            std::wstring text(static_cast<size_t>(size) + 1, L'\0');
            const LRESULT length =
                SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
            if (length >= 0 && length <= size)
                items.push_back(text.substr(0, static_cast<size_t>(length)));
        }
    }
    return items;
}

// While it lives, Wine prefers a DLL beside any QIM.EXE to its own for these names, as Windows does
// for DLLs that are not known system DLLs: the per-program form of WINEDLLOVERRIDES, which a
// program started from this one would not take from its environment.
class NativeFirst {
public:
    NativeFirst()
    {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, Key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return;
        static const wchar_t value[] = L"native,builtin";
        for (const wchar_t* name : {L"uxtheme", L"dwmapi", L"winspool.drv"})
            RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                           sizeof value);
        RegCloseKey(key);
        set_ = true;
    }
    ~NativeFirst() { RegDeleteKeyW(HKEY_CURRENT_USER, Key); }
    NativeFirst(const NativeFirst&) = delete;
    NativeFirst& operator=(const NativeFirst&) = delete;
    bool Set() const { return set_; }

private:
    static constexpr const wchar_t* Key = L"Software\\Wine\\AppDefaults\\QIM.EXE\\DllOverrides";
    bool set_ = false;
};

} // namespace

TEST(DllSearch, StandInsBesideTheProgramAreNeverLoadedAndThePrinterFacesAreStillListed)
{
    ClearAtom("QIM.EXE");
    TempFolder folder;
    const std::string exe = CopyClock(folder);
    const std::filesystem::path beside = std::filesystem::path(WidePath(folder.Path()));
    for (const char* name : Planted)
        ASSERT_TRUE(std::filesystem::exists(StubFolder() / name)) << name;
    for (const char* name : Planted)
        std::filesystem::copy_file(StubFolder() / name, beside / name);
    const NativeFirst nativeFirst;
    ASSERT_TRUE(nativeFirst.Set());
    {
        ClockProcess clock(exe);
        HWND window = clock.WaitForClockWindow(20s);
        ASSERT_NE(window, nullptr) << "the clock did not start with the stand-ins beside it";

        // "表示設定(&O)" from the context menu, as the user opens it.
        ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }, 10s));
        const RECT rect = WindowRect(window);
        RealClick(window, {(rect.right - rect.left) / 2, rect.bottom - rect.top - 10},
                  MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
        HWND menu = nullptr;
        ASSERT_TRUE(
            WaitUntil([&] { return (menu = FindProcessWindow(clock.Id(), "#32768")); }, 5s));
        PostMessageA(menu, WM_CHAR, 'o', 0);
        HWND options = nullptr;
        ASSERT_TRUE(WaitUntil(
            [&] { return (options = FindProcessWindow(clock.Id(), "TfrmOption")); }, 10s));
        // Helvetica and Palatino are faces of the test printer's PostScript driver only.
        std::vector<std::wstring> items;
        const auto printerFace = [&] {
            items = ComboItems(options);
            for (const std::wstring& item : items)
                if (item.starts_with(L"Helvetica") || item.starts_with(L"Palatino"))
                    return true;
            return false;
        };
        EXPECT_TRUE(WaitUntil(printerFace, 10s))
            << "no printer face among " << items.size() << " items";
        PostMessageA(options, WM_CLOSE, 0, 0);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(options); }, 5s));
        clock.Close();
        EXPECT_TRUE(clock.WaitForExit(20s));
    }
    for (const char* name : Planted)
        EXPECT_FALSE(std::filesystem::exists(beside / (std::string(name) + ".loaded")))
            << name << " beside the program was loaded";
    ClearAtom("QIM.EXE");
}
