// The settings file: read at creation, every key written back at closing.
#include "app/Main.h"
#include "support/ImportHook.h"
#include "support/PictureFiles.h"
#include "support/QimTest.h"
#include "support/TempFolder.h"
#include "toolkit/Handles.h"
#include "toolkit/IniFiles.h"
#include "toolkit/Jpeg.h"
#include "toolkit/SysUtils.h"
#include "toolkit/logic/JpegDecode.h"
#include "toolkit/logic/JpegSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Key {
    const char* section;
    const char* name;
};

// Every key, in the order in which closing writes them.
const Key WrittenKeys[] = {
    {"Window", "Top"},
    {"Window", "Left"},
    {"Window", "PixelsPerInch"},
    {"Window", "PixelsPerInchPlace"},
    {"Window", "Height"},
    {"Window", "Width"},
    {"Window", "StayOn"},
    {"Window", "Opacity"},
    {"Window", "ClickThrough"},
    {"Clock", "FN"},
    {"Clock", "FS"},
    {"Clock", "FC"},
    {"Clock", "HC"},
    {"Clock", "SC"},
    {"Clock", "Top"},
    {"Clock", "Left"},
    {"Clock", "Format"},
    {"Clock", "TimeZone"},
    {"IT", "FN"},
    {"IT", "FS"},
    {"IT", "FC"},
    {"IT", "HC"},
    {"IT", "SC"},
    {"IT", "Top"},
    {"IT", "Left"},
    {"IT", "Visible"},
    {"IT", "Decimals"},
    {"BG", "FN"},
};

// The threads that open one file through CreateFileW while the object lives.
class FileOpens {
public:
    // Made before any other thread of the test opens files.
    explicit FileOpens(std::string Path) : hook_("kernel32.dll", "CreateFileW", &Opening)
    {
        const std::lock_guard lock(mutex);
        original = hook_.Original();
        path = Wide(Path);
        threads.clear();
    }
    ~FileOpens()
    {
        const std::lock_guard lock(mutex);
        path.clear();
    }
    bool Hooked() const { return hook_.Original() != nullptr; }
    // The opens so far, and how many of them came from other threads than this one.
    size_t Count() const
    {
        const std::lock_guard lock(mutex);
        return threads.size();
    }
    size_t FromOtherThreads() const
    {
        const std::lock_guard lock(mutex);
        return static_cast<size_t>(std::count_if(
            threads.begin(), threads.end(), [](DWORD id) { return id != GetCurrentThreadId(); }));
    }

private:
    using CreateFileFunction = decltype(&CreateFileW);
    static HANDLE WINAPI Opening(LPCWSTR Name, DWORD Access, DWORD Share,
                                 LPSECURITY_ATTRIBUTES Security, DWORD Disposition, DWORD Flags,
                                 HANDLE Template)
    {
        {
            const std::lock_guard lock(mutex);
            if (Name && !path.empty() && path == Name)
                threads.push_back(GetCurrentThreadId());
        }
        return original(Name, Access, Share, Security, Disposition, Flags, Template);
    }

    static inline std::mutex mutex;
    static inline std::wstring path;
    static inline std::vector<DWORD> threads;
    static inline CreateFileFunction original = nullptr;
    ImportHook<CreateFileFunction> hook_;
};

class SettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        path = ChangeFileExt(ModuleFileName(), ".INI");
        RemoveSettings();
    }
    void TearDown() override
    {
        DropBackgroundPictureReadAhead();
        delete form;
        RemoveSettings();
    }
    void RemoveSettings()
    {
        DeleteFileW(Wide(path).c_str());
        RemoveDirectoryW(Wide(path).c_str());
    }
    void Put(const char* section, const char* key, const std::string& value)
    {
        WritePrivateProfileStringA(section, key, value.c_str(), path.c_str());
    }
    std::string Get(const char* section, const char* key)
    {
        char value[256] = {};
        GetPrivateProfileStringA(section, key, "<missing>", value, sizeof value, path.c_str());
        return value;
    }
    void Open()
    {
        form = new TfrmMain(Application);
        form->Show();
    }
    void CloseAndDelete()
    {
        TCloseAction action = caHide;
        form->FormClose(form, action);
        delete form;
        form = nullptr;
    }
    bool Topmost() { return GetWindowLongA(form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST; }

    std::string path;
    TfrmMain* form = nullptr;
};

} // namespace

TEST_F(SettingsTest, FirstCloseWritesEveryKeyWithItsDefault)
{
    Open();
    EXPECT_EQ(SettingsFileName, path);
    CloseAndDelete();
    const std::vector<std::string> expected = {
        "0",        "0",        "96",       "0,0",      "122",     "162", "1",      "100",
        "0",        "Verdana",  "14",       "12632256", "16777215", "8421504", "10", "16",
        "",         "",         "Verdana",  "14",       "12632256", "16777215", "8421504", "36",
        "16",       "1",        "0",        "QIM.BMP"};
    for (size_t i = 0; i < std::size(WrittenKeys); ++i)
        EXPECT_EQ(Get(WrittenKeys[i].section, WrittenKeys[i].name), expected[i])
            << WrittenKeys[i].section << "/" << WrittenKeys[i].name;
}

TEST_F(SettingsTest, TheFileHoldsItsLinesInTheOrderTheyAreWritten)
{
    Open();
    CloseAndDelete();
    // Values read back through the profile API cannot show the order; the file's own lines do.
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        lines.push_back(line.front() == '[' ? line : line.substr(0, line.find('=')));
    }
    std::vector<std::string> expected;
    std::string section;
    for (const Key& key : WrittenKeys) {
        if (key.section != section) {
            section = key.section;
            expected.push_back("[" + section + "]");
        }
        expected.push_back(key.name);
    }
    EXPECT_EQ(lines, expected);
}

TEST_F(SettingsTest, ThePictureAtStartComesFromTheSavedNameOrTheCurrentFolder)
{
    TempFolder folder;
    char directory[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof directory, directory);
    auto bitmap = [](int width, int height) {
        return BitmapFile(width, height, [](int x, int y) { return RGB(x, y, 7); });
    };

    // A saved name.
    Put("BG", "FN", folder.Write("saved.bmp", bitmap(12, 9)));
    Open();
    EXPECT_EQ(ImageWidth, 12);
    EXPECT_EQ(ImageHeight, 9);
    EXPECT_EQ(form->Image1->Picture()->Graphic()->Width(), 12);
    CloseAndDelete();

    // No saved name: "QIM.BMP" in the current folder, not beside the program.
    RemoveSettings();
    folder.Write("QIM.BMP", bitmap(7, 5));
    ASSERT_TRUE(SetCurrentDirectoryW(Wide(folder.Path()).c_str()));
    Open();
    SetCurrentDirectoryA(directory);
    EXPECT_EQ(ImageWidth, 7);
    EXPECT_EQ(ImageHeight, 5);
    CloseAndDelete();

    // None in the current folder (the shell's, at logon): the one shipped beside the program, and
    // the name stays as it was.
    RemoveSettings();
    const TempFolder elsewhere;
    ASSERT_TRUE(SetCurrentDirectoryW(Wide(elsewhere.Path()).c_str()));
    Open();
    SetCurrentDirectoryA(directory);
    EXPECT_EQ(ImageWidth, 162);
    EXPECT_EQ(ImageHeight, 122);
    CloseAndDelete();
    EXPECT_EQ(Get("BG", "FN"), "QIM.BMP");

    // A saved picture that cannot be read: no picture, and its name is kept and written back.
    const std::string broken = folder.Write("broken.jpg", {'n', 'o', 't', ' ', 'J', 'P', 'E', 'G'});
    Put("BG", "FN", broken);
    Open();
    EXPECT_EQ(ImageWidth, 0);
    EXPECT_EQ(ImageHeight, 0);
    const TGraphic* shown = form->Image1->Picture()->Graphic();
    EXPECT_TRUE(!shown || shown->Empty());
    CloseAndDelete();
    EXPECT_EQ(Get("BG", "FN"), broken);
}

// A picture in a folder that code page 932 cannot name: the settings file keeps a name it can
// hold (the short form), and the next start shows the picture again.
TEST_F(SettingsTest, APictureInAFolderOutsideCodePage932IsFoundAgainAtTheNextStart)
{
    const TempFolder folder(Utf8(u8"-그림-Café"));
    const std::string picture = folder.Write(
        Utf8(u8"배경.bmp"), BitmapFile(12, 9, [](int x, int y) { return RGB(x, y, 7); }));
    Open();
    BackgroundFileName = picture;
    CloseAndDelete();
    const std::string saved = TIniFile(path).ReadString("BG", "FN", "");
    EXPECT_EQ(FromCp932(ToCp932(saved)), saved) << saved;
    Open();
    EXPECT_EQ(ImageWidth, 12);
    EXPECT_EQ(ImageHeight, 9);
    CloseAndDelete();
}

namespace {

// A volume that keeps no short (8.3) names.
DWORD WINAPI NoShortName(LPCWSTR, LPWSTR, DWORD)
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

} // namespace

// Face names and a picture path that code page 932 cannot hold: the keys keep the bytes they
// always had, and the next start finds the exact faces and the picture again.
TEST_F(SettingsTest, FaceNamesAndAPicturePathOutsideCodePage932ComeBackExactly)
{
    const TempFolder folder(Utf8(u8"-그림-Café"));
    const std::string picture = folder.Write(
        Utf8(u8"배경.bmp"), BitmapFile(12, 9, [](int x, int y) { return RGB(x, y, 7); }));
    const ImportHook shortNames("kernel32.dll", "GetShortPathNameW", &NoShortName);
    ASSERT_TRUE(shortNames.Original());
    const std::pair<const char8_t*, const char8_t*> faces[] = {{u8"맑은 고딕", u8"微软雅黑"},
                                                               {u8"Café Sans", u8"맑은 고딕"},
                                                               {u8"Verdana", u8"Café Sans"}};
    for (const auto& [time, it] : faces) {
        Open();
        form->shlTime->Font()->SetName(Utf8(time));
        form->shlIT->Font()->SetName(Utf8(it));
        BackgroundFileName = picture;
        CloseAndDelete();
        const TIniFile ini(path);
        EXPECT_EQ(ini.ReadString("Clock", "FN", ""), FromCp932(ToCp932(Utf8(time))));
        EXPECT_EQ(ini.ReadString("BG", "FN", ""), FromCp932(ToCp932(picture)));
        BackgroundFileName.clear();
        Open();
        EXPECT_EQ(form->shlTime->Font()->Name(), Utf8(time));
        EXPECT_EQ(form->shlIT->Font()->Name(), Utf8(it));
        EXPECT_EQ(BackgroundFileName, picture);
        EXPECT_EQ(ImageWidth, 12);
        CloseAndDelete();
    }
}

TEST_F(SettingsTest, TheTimeLinesFormatAndTheBeatsDecimalsAreShownAndWrittenBackAsRead)
{
    struct Case {
        const char8_t* format; // as the file holds it, UTF-8
        const char* decimals;
        const char* timeLine; // what the line shows, as a pattern of digits
        const char* itLine;
        const char* decimalsWritten;
    };
    // A pattern outside code page 932 comes back exactly, and so does one in quotes at both ends;
    // an unusable one shows the regional time and is kept; decimals other than 0 and 2 show whole
    // beats.
    const Case cases[] = {
        {u8"yyyy'년' M'월' d'일' H:mm", "2", "^\\d{4}년 \\d{1,2}월 \\d{1,2}일 \\d{1,2}:\\d\\d$",
         "^@\\d{3}\\.\\d\\d$", "2"},
        {u8"H:mm x", "7", "", "^@\\d{3}$", "0"},
        {u8"'<'H:mm:ss'>'", "0", "^<\\d{1,2}:\\d\\d:\\d\\d>$", "^@\\d{3}$", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(reinterpret_cast<const char*>(c.format));
        {
            TIniFile ini(path);
            ini.WriteText("Clock", "Format", Utf8(c.format));
            ini.WriteString("IT", "Decimals", c.decimals);
            ini.UpdateFile();
        }
        Open();
        EXPECT_EQ(form->TimePattern(), Utf8(c.format));
        if (*c.timeLine)
            EXPECT_TRUE(std::regex_search(form->shlTime->Caption(), std::regex(c.timeLine)))
                << form->shlTime->Caption();
        else
            EXPECT_EQ(form->shlTime->Caption().find('x'), std::string::npos);
        EXPECT_TRUE(std::regex_search(form->shlIT->Caption(), std::regex(c.itLine)))
            << form->shlIT->Caption();
        CloseAndDelete();
        EXPECT_EQ(TIniFile(path).ReadText("Clock", "Format", ""), Utf8(c.format));
        EXPECT_EQ(Get("IT", "Decimals"), c.decimalsWritten);
        RemoveSettings();
    }
}

// A long pattern written into the file by hand shows whole from the start, as one put on the
// clock with "OK": the window grows within the work area, and keeps that size. A line that the
// regional time does not fit either (the user put it partly out of the window) stays so.
TEST_F(SettingsTest, ALongPatternWrittenByHandGrowsTheWindowToShowTheTimeLineAtStart)
{
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    struct Case {
        const char* what;
        int left;
        int lineLeft;
        bool grows;
        bool whole;
    };
    const Case cases[] = {
        {"room to grow", static_cast<int>(work.left) + 40, 16, true, true},
        {"by the work area's edge", static_cast<int>(work.right) - 170, 16, true, false},
        {"a line put partly out", static_cast<int>(work.left) + 40, 140, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveSettings();
        Put("Window", "Left", std::to_string(c.left));
        Put("Window", "Top", "40");
        Put("Clock", "Left", std::to_string(c.lineLeft));
        Put("Clock", "Format", "yyyy/MM/dd (dddd) H:mm:ss");
        Open();
        RECT rect{};
        GetWindowRect(form->Handle(), &rect);
        EXPECT_EQ(rect.left, c.left);
        EXPECT_LE(rect.right, work.right);
        const bool whole =
            form->shlTime->Left() + form->shlTime->Width() <= form->ClientWidth();
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(form->Width() > 162, c.grows);
        if (c.grows && !c.whole) {
            EXPECT_EQ(rect.right, work.right) << "as far as the work area goes";
        }
        const int width = form->Width();
        CloseAndDelete();
        EXPECT_EQ(Get("Window", "Width"), std::to_string(width));
    }
}

TEST_F(SettingsTest, ATimeZoneIsFoundByItsNameAndOneThatIsGoneIsKept)
{
    for (const char* key : {"Tokyo Standard Time", "Atlantis Standard Time"}) {
        SCOPED_TRACE(key);
        Put("Clock", "TimeZone", key);
        Open();
        EXPECT_EQ(form->TimeZoneKey(), key);
        EXPECT_EQ(form->TimeZoneFound(), std::string(key) == "Tokyo Standard Time");
        CloseAndDelete();
        EXPECT_EQ(Get("Clock", "TimeZone"), key);
        RemoveSettings();
    }
}

TEST_F(SettingsTest, SavedValuesAreAppliedAtCreation)
{
    Put("Window", "StayOn", "0");
    Put("Window", "Top", "40");
    Put("Window", "Left", "50");
    Put("Window", "Height", "150");
    Put("Window", "Width", "220");
    Put("Clock", "FN", "Tahoma");
    Put("Clock", "FS", "20");
    Put("Clock", "HC", "255");
    Put("Clock", "Top", "-5");
    Put("IT", "Left", "99");
    Put("IT", "Visible", "0");
    Open();
    EXPECT_FALSE(Topmost());
    EXPECT_FALSE(form->pomStayOn->Checked());
    RECT rect{};
    GetWindowRect(form->Handle(), &rect);
    EXPECT_EQ(rect.left, 50);
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(rect.right - rect.left, 220);
    EXPECT_EQ(rect.bottom - rect.top, 150);
    EXPECT_EQ(form->shlTime->Font()->Name(), "Tahoma");
    EXPECT_EQ(form->shlTime->Font()->Size(), 20);
    EXPECT_EQ(form->shlTime->Highlight()->Color(), 255);
    EXPECT_EQ(form->shlTime->Top(), -5);
    EXPECT_EQ(form->shlIT->Left(), 99);
    EXPECT_FALSE(form->shlIT->Visible());
    EXPECT_EQ(form->shlIT->Font()->Name(), "Verdana") << "an empty face keeps the design face";
    CloseAndDelete();
    EXPECT_EQ(Get("IT", "Visible"), "0");
    EXPECT_EQ(Get("Window", "StayOn"), "0");
    EXPECT_EQ(Get("Window", "Left"), "50");
}

TEST_F(SettingsTest, ValuesAreDecodedAsTheFileFormatSays)
{
    struct Case {
        const char* text;
        int colour;
    };
    for (const Case c :
         {Case{"0xFF", 255}, Case{"$FF", 255}, Case{"0x", clSilver}, Case{"red", clSilver},
          Case{"", clSilver}, Case{"-2147483633", clBtnFace}}) {
        Put("Clock", "FC", c.text);
        Open();
        EXPECT_EQ(form->shlTime->Font()->Color(), c.colour) << "FC=" << c.text;
        delete form;
        form = nullptr;
    }
}

TEST_F(SettingsTest, ChangingTheStayOnStateAtCreationShowsNothingBeforeTheLoopRuns)
{
    // The style change makes the window again; it must not show at the design place before the
    // saved bounds are applied.
    Put("Window", "StayOn", "0");
    form = new TfrmMain(Application);
    EXPECT_FALSE(IsWindowVisible(form->Handle()));
    form->Show();
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    RECT rect{};
    GetWindowRect(form->Handle(), &rect);
    EXPECT_EQ(rect.left, 0);
}

TEST_F(SettingsTest, AnyNonZeroStayOnMeansOnTopAndIsWrittenBackAsOne)
{
    Put("Window", "StayOn", "7");
    Open();
    EXPECT_TRUE(Topmost());
    EXPECT_TRUE(form->pomStayOn->Checked());
    CloseAndDelete();
    EXPECT_EQ(Get("Window", "StayOn"), "1");
}

TEST_F(SettingsTest, AnEmptyBackgroundNameIsKeptWhileAMissingOneMeansTheDefault)
{
    Put("BG", "FN", "");
    Open();
    EXPECT_EQ(BackgroundFileName, "");
    CloseAndDelete();
    EXPECT_EQ(Get("BG", "FN"), "");
}

TEST_F(SettingsTest, ALongFaceNameIsWrittenBackCutTo31Characters)
{
    const std::string face(40, 'F');
    Put("Clock", "FN", face);
    Open();
    CloseAndDelete();
    EXPECT_EQ(Get("Clock", "FN"), std::string(31, 'F'));
}

TEST_F(SettingsTest, AFailedWriteIsReportedAndTheWindowStaysOpen)
{
    const std::string title = Application->Title();
    Application->SetTitle("QIM");
    Open();
    // A folder where the file should be: the profile API cannot write it.
    ASSERT_TRUE(CreateDirectoryW(Wide(path).c_str(), nullptr));
    MessageBoxWatcher boxes("QIM");
    PostMessageA(form->Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return boxes.Count() > 0; }, std::chrono::seconds(5)));
    EXPECT_EQ(boxes.LastText(), path + Utf8(u8" に書き込めません"));
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    Application->SetTitle(title);
}

// A backup or synchronisation tool at logon holds the file without read sharing: a hold that ends
// within about two seconds is waited for; a longer one leaves the clock with the defaults, and
// closing says so and leaves the user's file as it was.
TEST_F(SettingsTest, AFileHeldLockedAtStartIsReadOnceLetGoAndOtherwiseNeverWrittenOver)
{
    Put("Window", "Left", "50");
    Put("Clock", "FN", "Tahoma");
    const auto bytes = [&] {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    const std::string before = bytes();
    const auto hold = [&] {
        return KernelHandle(
            CreateFileW(Wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    };
    std::vector<std::string> errors;
    const TExceptionEvent handler = Application->OnException;
    Application->OnException = [&errors](TObject*, const std::string& Message) {
        errors.push_back(Message);
    };
    {
        KernelHandle held = hold();
        ASSERT_TRUE(held);
        std::thread release([&] {
            Sleep(500);
            held = KernelHandle();
        });
        Open();
        release.join();
    }
    EXPECT_EQ(form->shlTime->Font()->Name(), "Tahoma");
    form->SetLeft(60);
    CloseAndDelete();
    EXPECT_EQ(Get("Window", "Left"), "60") << "read and written as ever";
    EXPECT_TRUE(errors.empty());

    DeleteFileW(Wide(path).c_str());
    Put("Window", "Left", "50");
    Put("Clock", "FN", "Tahoma");
    {
        const KernelHandle held = hold();
        ASSERT_TRUE(held);
        Open();
    }
    EXPECT_EQ(form->shlTime->Font()->Name(), "Verdana") << "the defaults";
    CloseAndDelete();
    Application->OnException = handler;
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(errors, std::vector<std::string>{path + Utf8(u8" に書き込めません")});
}

namespace {

// Fails the second making of a clock window: the one made again for the stay-on-top state while
// the settings are read.
class FailSecondClockWindow {
public:
    FailSecondClockWindow()
        : hook_(SetWindowsHookExA(WH_CBT, &Procedure, nullptr, GetCurrentThreadId()))
    {
        made_ = 0;
    }
    ~FailSecondClockWindow() { UnhookWindowsHookEx(hook_); }
    FailSecondClockWindow(const FailSecondClockWindow&) = delete;
    FailSecondClockWindow& operator=(const FailSecondClockWindow&) = delete;

private:
    static LRESULT CALLBACK Procedure(int Code, WPARAM WParam, LPARAM LParam)
    {
        if (Code == HCBT_CREATEWND) {
            char name[32] = {};
            GetClassNameA(reinterpret_cast<HWND>(WParam), name, sizeof name);
            if (std::string(name) == "TfrmMain" && ++made_ == 2)
                return 1;
        }
        return CallNextHookEx(nullptr, Code, WParam, LParam);
    }
    static inline int made_ = 0;
    HHOOK hook_;
};

} // namespace

TEST_F(SettingsTest, AnErrorPartWayThroughTheReadLeavesTheUnreadKeysToTheFile)
{
    Put("Window", "StayOn", "0");
    Put("Window", "Left", "50");
    Put("Clock", "FN", "Tahoma");
    Put("Clock", "FS", "20");
    Put("BG", "FN", "mine.jpg");
    std::vector<std::string> errors;
    const TExceptionEvent handler = Application->OnException;
    Application->OnException = [&errors](TObject*, const std::string& Message) {
        errors.push_back(Message);
    };
    {
        FailSecondClockWindow failure;
        form = new TfrmMain(Application);
    }
    Application->OnException = handler;
    ASSERT_EQ(errors.size(), 1u) << "the failed step is reported";
    form->Show();
    CloseAndDelete();
    EXPECT_EQ(Get("Window", "StayOn"), "0");
    EXPECT_EQ(Get("Window", "Left"), "50");
    EXPECT_EQ(Get("Clock", "FN"), "Tahoma");
    EXPECT_EQ(Get("Clock", "FS"), "20");
    EXPECT_EQ(Get("BG", "FN"), "mine.jpg");
    EXPECT_EQ(Get("IT", "Top"), "<missing>") << "nothing unread is added";
}

TEST_F(SettingsTest, AClockWhollyOffTheScreensStartsOnTheWorkAreaAndAPartlyVisibleOneStaysPut)
{
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    struct Case {
        int left, top;
        bool movedOn;
    };
    const Case cases[] = {
        {5000, 3000, true},
        {-4000, 100, true},
        {static_cast<int>(work.right) - 40, -100, false},
        {-150, static_cast<int>(work.bottom) - 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top);
        Put("Window", "Left", std::to_string(c.left));
        Put("Window", "Top", std::to_string(c.top));
        Open();
        RECT rect{};
        GetWindowRect(form->Handle(), &rect);
        EXPECT_TRUE(IsWindowVisible(form->Handle()));
        EXPECT_EQ(rect.right - rect.left, 162);
        EXPECT_EQ(rect.bottom - rect.top, 122);
        if (c.movedOn) {
            EXPECT_GE(rect.left, work.left);
            EXPECT_GE(rect.top, work.top);
            EXPECT_LE(rect.right, work.right);
            EXPECT_LE(rect.bottom, work.bottom);
        } else {
            EXPECT_EQ(rect.left, c.left);
            EXPECT_EQ(rect.top, c.top);
        }
        delete form;
        form = nullptr;
    }
}

// Numbers edited by hand up to the integer limits: the clock still starts on the work area, no
// smaller than the user can size it and no larger than a window can be, and starts there again.
TEST_F(SettingsTest, BoundsAtTheIntegerLimitsStartOnTheWorkArea)
{
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const char* const cases[][4] = {
        {"2147483647", "2147483647", "162", "122"},
        {"-2147483648", "-2147483648", "162", "122"},
        {"2147483600", "-2147483600", "2147483647", "2147483647"},
        {"-2147483648", "2147483647", "-2147483648", "-2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << "," << c[1] << " " << c[2] << "x" << c[3]);
        RemoveSettings();
        Put("Window", "Left", c[0]);
        Put("Window", "Top", c[1]);
        Put("Window", "Width", c[2]);
        Put("Window", "Height", c[3]);
        Open();
        RECT rect{};
        GetWindowRect(form->Handle(), &rect);
        EXPECT_TRUE(IsWindowVisible(form->Handle()));
        EXPECT_GE(rect.left, work.left);
        EXPECT_GE(rect.top, work.top);
        EXPECT_LE(rect.left, work.right - 32);
        EXPECT_LE(rect.top, work.bottom - 32);
        EXPECT_GE(rect.right - rect.left, 32);
        EXPECT_GE(rect.bottom - rect.top, 32);
        EXPECT_LE(rect.right - rect.left, 32767);
        EXPECT_LE(rect.bottom - rect.top, 32767);
        CloseAndDelete();
        Open();
        RECT again{};
        GetWindowRect(form->Handle(), &again);
        EXPECT_TRUE(EqualRect(&rect, &again));
        CloseAndDelete();
    }
}

TEST_F(SettingsTest, ADisplayChangeOrShowingAgainBringsALostClockBack)
{
    Open();
    const auto onScreen = [this] {
        RECT rect{};
        GetWindowRect(form->Handle(), &rect);
        return MonitorFromRect(&rect, MONITOR_DEFAULTTONULL) != nullptr;
    };
    form->SetBounds(3000, 2500, form->Width(), form->Height());
    ASSERT_FALSE(onScreen());
    SendMessageA(form->Handle(), WM_DISPLAYCHANGE, 24, MAKELPARAM(1024, 768));
    // Once the burst of changes is over.
    EXPECT_TRUE(PumpUntil(onScreen, std::chrono::seconds(2)));

    // Hidden, the clock is left where it is until it is shown again.
    form->pomVisibleClick(form);
    form->SetBounds(-3000, -2500, form->Width(), form->Height());
    SendMessageA(form->Handle(), WM_DISPLAYCHANGE, 24, MAKELPARAM(1024, 768));
    EXPECT_EQ(form->Left(), -3000);
    form->pomVisibleClick(form);
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    EXPECT_TRUE(onScreen());
}

TEST_F(SettingsTest, ABrokenPhotoReadAheadGivesTheStateAndTheErrorOfLoadingItAtStart)
{
    TempFolder folder;
    // Failing in the header, in the middle of the data and at the size check.
    const char* const cases[] = {"text", "cut in the middle of the scan", "garbled scan data",
                                 "header claims 65000 x 65000"};
    for (const jpegsamples::BrokenFile& file : jpegsamples::BrokenFiles()) {
        if (std::find_if(std::begin(cases), std::end(cases),
                         [&](const char* name) { return file.name == name; }) == std::end(cases))
            continue;
        SCOPED_TRACE(file.name);
        const std::string broken = folder.Write("broken.jpg", file.bytes);
        Put("BG", "FN", broken);
        std::vector<std::string> errors;
        Application->OnException = [&errors](TObject*, const std::string& Message) {
            errors.push_back(Message);
        };
        FileOpens opens(broken);
        ASSERT_TRUE(opens.Hooked());
        ReadBackgroundPictureAhead();
        Open();
        EXPECT_EQ(opens.Count(), 1u) << "read once, ahead";
        EXPECT_EQ(opens.FromOtherThreads(), 1u);
        EXPECT_EQ(ImageWidth, 0);
        EXPECT_EQ(ImageHeight, 0);
        const TGraphic* shown = form->Image1->Picture()->Graphic();
        EXPECT_TRUE(!shown || shown->Empty());
        EXPECT_TRUE(errors.empty()) << "the start swallows it, as a load at start does";

        // The error that reaches the settings read is the one a load on the GUI thread raises.
        const auto error = [&] {
            try {
                form->ImageLoad();
            } catch (const Exception& e) {
                return e.Message();
            }
            return std::string("<none>");
        };
        ReadBackgroundPictureAhead();
        const std::string readAhead = error();
        EXPECT_EQ(opens.FromOtherThreads(), 2u);
        const std::string loadedHere = error();
        EXPECT_EQ(opens.Count(), 3u);
        EXPECT_EQ(readAhead, loadedHere);
        EXPECT_NE(readAhead, "<none>");
        Application->OnException = nullptr;
        CloseAndDelete();
        EXPECT_EQ(Get("BG", "FN"), broken);
    }
}

TEST_F(SettingsTest, APhotoReadAheadIsTakenOnlyForTheNameAndTheScaleTheStartWants)
{
    TempFolder folder;
    // The client area of a window of 300 x 200: a picture four times its size is kept at 1/4,
    // while one read ahead for the outer size is kept at 1/2 and must be decoded again.
    Put("Window", "Width", "300");
    Put("Window", "Height", "200");
    Open();
    const SIZE client{form->ClientWidth(), form->ClientHeight()};
    CloseAndDelete();
    ASSERT_LT(client.cx, 300);
    const auto photo = [&](const char* name, int width, int height) {
        return folder.Write(name, jpegsamples::Encode(width, height, jpegsamples::NoisePixel));
    };
    struct Case {
        const char* what;
        std::string readAhead;
        std::string named;
        int width;
        size_t opensAhead;
        size_t opensHere;
    };
    const std::string other = photo("other.jpg", 640, 480);
    const Case cases[] = {
        // A fifth of the size still covers 300 x 200: the same scale either way.
        {"taken", photo("fifth.jpg", 1500, 1000), "", 1500, 1, 0},
        {"decoded again", photo("fourfold.jpg", client.cx * 4, client.cy * 4), "", client.cx * 4, 1,
         1},
        {"another name", photo("first.jpg", 1500, 1000), other, 640, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string& loaded = c.named.empty() ? c.readAhead : c.named;
        Put("BG", "FN", c.readAhead);
        FileOpens opens(loaded);
        ReadBackgroundPictureAhead();
        if (!c.named.empty())
            Put("BG", "FN", c.named);
        Open();
        EXPECT_EQ(opens.FromOtherThreads(), c.opensAhead);
        EXPECT_EQ(opens.Count() - opens.FromOtherThreads(), c.opensHere);
        EXPECT_EQ(ImageWidth, c.width);
        const auto* jpeg = dynamic_cast<const TJPEGImage*>(form->Image1->Picture()->Graphic());
        ASSERT_NE(jpeg, nullptr);
        // What a load at start keeps.
        EXPECT_EQ(jpeg->Scale(), JpegScaleFor(jpeg->Width(), jpeg->Height(), form->Image1->Width(),
                                              form->Image1->Height()));
        CloseAndDelete();
    }
}

namespace {

// The monitors as the read ahead at start sees them: a strip at 96 dpi under the saved place's top
// left, and beside it a monitor of its own DPI that holds the rest of the window.
const auto FakeMonitor = reinterpret_cast<HMONITOR>(static_cast<INT_PTR>(0x5150));
const auto StripMonitor = reinterpret_cast<HMONITOR>(static_cast<INT_PTR>(0x5151));
UINT fakeMonitorDpi = 96;

BOOL WINAPI EnumFakeMonitors(HDC, LPCRECT, MONITORENUMPROC Callback, LPARAM Data)
{
    RECT strip{0, 0, 50, 3000};
    RECT beside{50, 0, 4000, 3000};
    return Callback(StripMonitor, nullptr, &strip, Data) &&
           Callback(FakeMonitor, nullptr, &beside, Data);
}

HRESULT WINAPI FakeDpiForMonitor(HMONITOR monitor, int, UINT* x, UINT* y)
{
    if (monitor != FakeMonitor && monitor != StripMonitor)
        return E_INVALIDARG;
    *x = *y = monitor == FakeMonitor ? fakeMonitorDpi : 96;
    return S_OK;
}

decltype(&GetProcAddress) realGetProcAddress = nullptr;
FARPROC WINAPI FindingFakeDpiForMonitor(HMODULE module, LPCSTR name)
{
    if (HIWORD(reinterpret_cast<ULONG_PTR>(name)) && std::string(name) == "GetDpiForMonitor")
        return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FakeDpiForMonitor));
    return realGetProcAddress(module, name);
}

} // namespace

// A clock saved on a monitor of another DPI than the main display's starts there at that
// monitor's DPI: the picture read ahead is decoded for the size the window has there, so the
// start takes it instead of decoding again.
TEST_F(SettingsTest, APictureReadAheadIsDecodedAtTheDpiOfTheMonitorThatHoldsTheSavedPlace)
{
    TempFolder folder;
    const std::string photo = folder.Write(
        "photo.jpg", jpegsamples::Encode(2400, 1600, jpegsamples::NoisePixel, {.quality = 50}));
    for (const UINT dpi : {96u, 144u, 192u}) {
        SCOPED_TRACE(dpi);
        Put("BG", "FN", photo);
        Put("Window", "Left", "40");
        Put("Window", "Top", "30");
        Put("Window", "Width", "300");
        Put("Window", "Height", "200");
        FileOpens opens(photo);
        {
            fakeMonitorDpi = dpi;
            const ImportHook<decltype(&EnumDisplayMonitors)> monitors(
                "user32.dll", "EnumDisplayMonitors", &EnumFakeMonitors);
            const ImportHook<decltype(&GetProcAddress)> find("kernel32.dll", "GetProcAddress",
                                                             &FindingFakeDpiForMonitor);
            realGetProcAddress = find.Original();
            ASSERT_TRUE(monitors.Original() && find.Original());
            // The whole window decides its monitor, as the platform decides it: not the strip
            // under its top left.
            ReadBackgroundPictureAhead();
        }
        // The window on that monitor, in the pixels it has there.
        Put("Window", "Width", std::to_string(MulDiv(300, static_cast<int>(dpi), 96)));
        Put("Window", "Height", std::to_string(MulDiv(200, static_cast<int>(dpi), 96)));
        Open();
        EXPECT_EQ(opens.FromOtherThreads(), 1u);
        EXPECT_EQ(opens.Count() - opens.FromOtherThreads(), 0u) << "decoded again at start";
        const auto* jpeg = dynamic_cast<const TJPEGImage*>(form->Image1->Picture()->Graphic());
        ASSERT_NE(jpeg, nullptr);
        EXPECT_EQ(jpeg->Scale(),
                  JpegScaleFor(2400, 1600, form->Image1->Width(), form->Image1->Height()));
        CloseAndDelete();
    }
}
