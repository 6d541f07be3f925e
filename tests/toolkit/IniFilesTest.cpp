// The settings file: code page 932 bytes on every system, read and written as the profile
// functions of a Japanese system read and write them, read once and replaced whole.
#include "support/ImportHook.h"
#include "support/QimTest.h"
#include "support/TempFolder.h"
#include "toolkit/Handles.h"
#include "toolkit/IniFiles.h"
#include "toolkit/SysUtils.h"
#include "toolkit/logic/IniText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream file(std::filesystem::path(WidePath(path)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream file(std::filesystem::path(WidePath(path)), std::ios::binary | std::ios::trunc);
    file << bytes;
}

struct Write {
    const char* section;
    const char* key;
    const char8_t* value;
};

} // namespace

// On a Japanese system the ANSI profile functions are what earlier versions used: every change
// must leave the same bytes they leave, and every value must read the same. (Wine's profile
// functions also drop blank lines, which Windows keeps and so do we: the files here have none.)
TEST(IniFiles, WritesAndReadsTheBytesOfTheJapaneseProfileFunctions)
{
    if (GetACP() != 932)
        GTEST_SKIP() << "the profile functions speak code page 932 only on a Japanese system";
    const std::vector<std::string> starts = {
        "",
        "[Window]\r\nTop=0\r\nLeft=0\r\n[Clock]\r\nFN=Verdana\r\nFS=14\r\n",
        "[window]\r\nTOP=5\r\n[BG]\r\nFN=" + Cp932(u8"壁紙.bmp") + "\r\n",
        "[Clock]\r\nFN=x",
    };
    const Write writes[] = {
        {"Window", "Top", u8"12"}, {"Clock", "FN", u8"ＭＳ ゴシック"},
        {"Clock", "Left", u8"-3"}, {"BG", "FN", u8"C:\\写真\\表.jpg"},
        {"IT", "Visible", u8"1"},  {"Window", "Top", u8""},
    };
    const TempFolder folder;
    const std::string ours = folder.File("ours.ini");
    const std::string theirs = folder.File("theirs.ini");
    for (const std::string& start : starts) {
        WriteAll(ours, start);
        WriteAll(theirs, start);
        TIniFile ini(ours);
        for (const Write& w : writes) {
            ini.WriteString(w.section, w.key, Utf8(w.value));
            ini.UpdateFile();
            WritePrivateProfileStringA(w.section, w.key, Cp932(w.value).c_str(), theirs.c_str());
            EXPECT_EQ(ReadAll(ours), ReadAll(theirs))
                << start << " then " << w.section << "/" << w.key;
            char value[256] = {};
            GetPrivateProfileStringA(w.section, w.key, "<missing>", value, sizeof value,
                                     theirs.c_str());
            EXPECT_EQ(ini.ReadString(w.section, w.key, "<missing>"), FromCp932(value));
        }
    }
}

// A folder that code page 932 cannot name holds the file; its bytes stay code page 932.
TEST(IniFiles, KeepsCodePage932InAFolderOutsideIt)
{
    const TempFolder folder(Utf8(u8"-설정-Café"));
    const std::string path = folder.File("QIM.INI");
    TIniFile ini(path);
    ini.WriteString("Clock", "FN", Utf8(u8"ＭＳ ゴシック"));
    ini.WriteInteger("Clock", "FS", 14);
    ini.UpdateFile();
    EXPECT_EQ(ReadAll(path), "[Clock]\r\nFN=" + Cp932(u8"ＭＳ ゴシック") + "\r\nFS=14\r\n");
    EXPECT_EQ(ini.ReadString("clock", "fn", ""), Utf8(u8"ＭＳ ゴシック"));
    EXPECT_EQ(ini.ReadInteger("Clock", "FS", 0), 14);
    EXPECT_EQ(ini.ReadString("Clock", "Missing", "default"), "default");
    EXPECT_EQ(TIniFile(folder.File("none.ini")).ReadString("Clock", "FN", "x"), "x");
}

// A change that makes the file shorter leaves none of the old bytes behind, and a file the user
// hid or marked as a system file keeps those attributes when it is replaced.
TEST(IniFiles, AShorterFileLeavesNoOldBytesAndAHiddenFileStaysHidden)
{
    const TempFolder folder("hidden");
    const std::string path = folder.File("QIM.INI");
    WriteAll(path, "[Clock]\r\nFS=10\r\nFN=Arial\r\n");
    const std::wstring wide = WidePath(path);
    const DWORD hidden = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), hidden));
    TIniFile ini(path);
    ini.WriteInteger("Clock", "FS", 9);
    ini.UpdateFile();
    EXPECT_EQ(ReadAll(path), "[Clock]\r\nFS=9\r\nFN=Arial\r\n");
    EXPECT_EQ(GetFileAttributesW(wide.c_str()) & hidden, hidden);
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
}

namespace {

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(WidePath(folder)))
        names.push_back(Utf8(entry.path().filename().wstring()));
    return names;
}

// The writes that closing the clock makes, in its order, over every kind of value.
const Write ClosingWrites[] = {
    {"Window", "Top", u8"-4"},
    {"Window", "Left", u8"1200"},
    {"Window", "Height", u8"122"},
    {"Window", "Width", u8"162"},
    {"Window", "StayOn", u8"1"},
    {"Clock", "FN", u8"ＭＳ ゴシック"},
    {"Clock", "FS", u8"14"},
    {"Clock", "FC", u8"12632256"},
    {"Clock", "Top", u8"10"},
    {"IT", "FN", u8"Verdana"},
    {"IT", "FS", u8"9"},
    {"IT", "Visible", u8"0"},
    {"BG", "FN", u8"C:\\写真\\表.jpg"},
};

} // namespace

// The new writer gives, for every file, the bytes that writing key by key gave: each write read
// the file, changed one line and wrote it back.
TEST(IniFiles, WritesTheBytesThatKeyByKeyWritesGave)
{
    const std::vector<std::pair<const char*, std::string>> starts = {
        {"missing", ""},
        {"empty", ""},
        {"keys of others, comments and blank lines",
         "; mine\r\n[Other]\r\nx=1\r\n\r\n[Window]\r\n; place\r\nTop=5\r\n\r\n[Clock]\r\nFN=a\r\n"},
        {"names in other cases, blanks and quotes",
         "[WINDOW]\r\n  top = 7 \r\nLEFT=\"3\"\r\n[bg]\r\nfn='x.bmp'\r\n"},
        {"code page 932 text", "[Clock]\r\nFN=" + Cp932(u8"ＭＳ Ｐゴシック") + "\r\n[" +
                                   Cp932(u8"設定") + "]\r\n" + Cp932(u8"ソ") + "=1\r\n"},
        {"no final line break", "[IT]\r\nFS=12"},
        {"line feeds only", "[Window]\nTop=1\n[IT]\nVisible=1\n"},
    };
    const TempFolder folder;
    const std::string ours = folder.File("ours.ini");
    const std::string reference = folder.File("reference.ini");
    for (const auto& [name, start] : starts) {
        DeleteFileW(WidePath(ours).c_str());
        DeleteFileW(WidePath(reference).c_str());
        if (std::string(name) != "missing") {
            WriteAll(ours, start);
            WriteAll(reference, start);
        }
        TIniFile ini(ours);
        for (const Write& w : ClosingWrites) {
            ini.WriteString(w.section, w.key, Utf8(w.value));
            const std::vector<unsigned char> bytes = FileExists(reference)
                                                         ? ReadFileBytes(reference, 1 << 20)
                                                         : std::vector<unsigned char>();
            WriteFileBytes(reference, IniSetValue(std::string(bytes.begin(), bytes.end()),
                                                  w.section, w.key, Cp932(w.value)));
        }
        ini.UpdateFile();
        EXPECT_EQ(ReadAll(ours), ReadAll(reference)) << name;
        EXPECT_EQ(FolderEntries(folder.Path()).size(), 2u) << name;
    }
}

namespace {

// Counts the openings of one file through CreateFileW.
class OpenCounter {
public:
    explicit OpenCounter(const std::string& path) : hook_("kernel32.dll", "CreateFileW", &Open)
    {
        original = hook_.Original();
        watched = WidePath(path);
        count = 0;
        renamed = 0;
    }
    int Count() const { return count; }
    // The openings during which another program could rename the file.
    int Renamed() const { return renamed; }

private:
    using Function = decltype(&CreateFileW);
    static HANDLE WINAPI Open(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                              DWORD disposition, DWORD flags, HANDLE templ)
    {
        const HANDLE file = original(name, access, share, sa, disposition, flags, templ);
        if (name && watched == name) {
            ++count;
            // Another program replacing the file now, as the clock's own replace does.
            const std::wstring aside = watched + L".aside";
            if (file != INVALID_HANDLE_VALUE && MoveFileW(watched.c_str(), aside.c_str())) {
                ++renamed;
                MoveFileW(aside.c_str(), watched.c_str());
            }
        }
        return file;
    }
    static inline Function original = nullptr;
    static inline std::wstring watched;
    static inline int count = 0;
    static inline int renamed = 0;
    ImportHook<Function> hook_;
};

} // namespace

// Every answer comes from one reading of the file, and the writes reach it in one step, by a
// new file that takes its place: the file itself is never opened for writing.
TEST(IniFiles, ReadsTheFileOnceAndNeverOpensItForWriting)
{
    const TempFolder folder;
    const std::string path = folder.File("QIM.INI");
    WriteAll(path, "[Window]\r\nTop=1\r\nLeft=2\r\n");
    const OpenCounter opens(path);
    TIniFile ini(path);
    for (int round = 0; round < 5; ++round) {
        EXPECT_EQ(ini.ReadInteger("Window", "Top", 0), 1);
        EXPECT_EQ(ini.ReadString("Window", "Left", ""), "2");
    }
    for (const Write& w : ClosingWrites)
        ini.WriteString(w.section, w.key, Utf8(w.value));
    EXPECT_EQ(ini.ReadString("IT", "Visible", ""), "0") << "a write is read back before the update";
    ini.UpdateFile();
    EXPECT_EQ(opens.Count(), 1);
    EXPECT_EQ(opens.Renamed(), 1) << "the read shares the file for deletion";
    EXPECT_EQ(TIniFile(path).ReadString("Clock", "FN", ""), Utf8(u8"ＭＳ ゴシック"));
}

namespace {

// A failing step of the replacement, injected where the program calls the platform.
struct Failure {
    static inline DWORD budget = 0; // bytes WriteFile still writes
    static inline decltype(&WriteFile) write = nullptr;

    static BOOL WINAPI ShortWrite(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                                  LPOVERLAPPED overlapped)
    {
        const DWORD now = std::min(size, budget);
        DWORD done = 0;
        const BOOL ok = now == 0 || write(file, data, now, &done, overlapped);
        budget -= done;
        if (written)
            *written = done;
        if (!ok || now < size) {
            SetLastError(ERROR_DISK_FULL);
            return FALSE;
        }
        return TRUE;
    }
    static BOOL WINAPI FailFlush(HANDLE)
    {
        SetLastError(ERROR_IO_DEVICE);
        return FALSE;
    }
    static BOOL WINAPI RefuseReplace(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID)
    {
        SetLastError(ERROR_UNABLE_TO_REMOVE_REPLACED);
        return FALSE;
    }
    // The old file already moved to the backup name when the new one cannot follow.
    static BOOL WINAPI ReplaceHalfway(LPCWSTR replaced, LPCWSTR, LPCWSTR backup, DWORD, LPVOID,
                                      LPVOID)
    {
        MoveFileW(replaced, backup);
        SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
        return FALSE;
    }
    static BOOL WINAPI FailMove(LPCWSTR, LPCWSTR, DWORD)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
};

// Changes a file and expects the update to fail, leaving the old bytes (or no file) and nothing
// else in the folder.
void ExpectUpdateFails(const TempFolder& folder, const std::string& path, const char* before,
                       const std::string& what)
{
    TIniFile ini(path);
    ini.WriteString("Window", "Top", "12345");
    try {
        ini.UpdateFile();
        ADD_FAILURE() << what << ": the update failed silently";
    } catch (const Exception& e) {
        EXPECT_EQ(e.what(), path + Utf8(u8" に書き込めません")) << what;
    }
    if (before) {
        EXPECT_EQ(ReadAll(path), before) << what;
        EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"QIM.INI"}) << what;
    } else {
        EXPECT_TRUE(FolderEntries(folder.Path()).empty()) << what;
    }
}

} // namespace

TEST(IniFiles, AFailureAtAnyStepLeavesTheOldFileAndNoNewOne)
{
    const TempFolder folder;
    const std::string path = folder.File("QIM.INI");
    const char* const before = "[Window]\r\nTop=1\r\n";
    const std::size_t newSize = std::string("[Window]\r\nTop=12345\r\n").size();
    WriteAll(path, before);
    {
        const ImportHook write("kernel32.dll", "WriteFile", &Failure::ShortWrite);
        ASSERT_TRUE(write.Original());
        Failure::write = write.Original();
        for (DWORD bytes = 0; bytes < newSize; ++bytes) {
            Failure::budget = bytes;
            ExpectUpdateFails(folder, path, before, "write cut after " + std::to_string(bytes));
        }
    }
    {
        const ImportHook flush("kernel32.dll", "FlushFileBuffers", &Failure::FailFlush);
        ASSERT_TRUE(flush.Original());
        ExpectUpdateFails(folder, path, before, "flush");
    }
    {
        DeleteFileW(WidePath(path).c_str());
        const ImportHook move("kernel32.dll", "MoveFileExW", &Failure::FailMove);
        ASSERT_TRUE(move.Original());
        ExpectUpdateFails(folder, path, nullptr, "move into a new name");
    }
}

// A read-only file is the user's word: it stays as it is, and the failure is reported.
TEST(IniFiles, AReadOnlyFileStaysReadOnlyAndUnchanged)
{
    const TempFolder folder;
    const std::string path = folder.File("QIM.INI");
    WriteAll(path, "[Window]\r\nTop=1\r\n");
    const std::wstring wide = WidePath(path);
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    ExpectUpdateFails(folder, path, "[Window]\r\nTop=1\r\n", "read-only");
    EXPECT_TRUE(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
}

namespace {

decltype(&CreateFileW) originalCreateFile = nullptr;

// Refuses every open of that disposition: CREATE_NEW for a folder that takes no new file,
// OPEN_ALWAYS for a file that cannot be rewritten in place.
template <DWORD Refused>
HANDLE WINAPI RefuseOpens(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                          DWORD disposition, DWORD flags, HANDLE templ)
{
    if (disposition == Refused) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return originalCreateFile(name, access, share, sa, disposition, flags, templ);
}

} // namespace

// A file shared for writing in a folder without the right to create files: rewritten in place
// rather than lost. Where there is no file yet, nothing can be saved.
TEST(IniFiles, AFolderThatTakesNoNewFileHasTheFileRewrittenInPlace)
{
    const TempFolder folder;
    const std::string path = folder.File("QIM.INI");
    WriteAll(path, "[Window]\r\nTop=1\r\nLeft=2\r\n");
    const ImportHook hook("kernel32.dll", "CreateFileW", &RefuseOpens<CREATE_NEW>);
    originalCreateFile = hook.Original();
    TIniFile ini(path);
    ini.WriteInteger("Window", "Top", 7);
    ini.UpdateFile();
    EXPECT_EQ(ReadAll(path), "[Window]\r\nTop=7\r\nLeft=2\r\n");
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"QIM.INI"});
    DeleteFileW(WidePath(path).c_str());
    ExpectUpdateFails(folder, path, nullptr, "no file and no right to make one");
}

// A value that code page 932 cannot hold keeps today's bytes in its key, which older versions
// read, and comes back exactly from the key beside it.
TEST(IniFiles, TextTheFileCannotHoldIsKeptExactlyBesideIt)
{
    const TempFolder folder;
    const std::string path = folder.File("QIM.INI");
    const auto write = [&](const std::string& value) {
        TIniFile ini(path);
        ini.WriteText("Clock", "FN", value);
        ini.UpdateFile();
    };
    const auto plainBytes = [&] { return IniFindValue(ReadAll(path), "Clock", "FN"); };
    // A long path whose escape takes three bytes for each of its own is kept whole.
    std::string longPath = "C:\\";
    for (int i = 0; i < 300; ++i)
        longPath += Utf8(u8"写真");
    longPath += Utf8(u8"\\맑.jpg");
    for (const std::string& text : {Utf8(u8"맑은 고딕"), Utf8(u8"微软雅黑"), Utf8(u8"Café Sans"),
                                    Utf8(u8"C:\\-그림-Café\\100% \"사진\".jpeg"), longPath}) {
        write(text);
        EXPECT_EQ(plainBytes(), ToCp932(text)) << text;
        EXPECT_EQ(TIniFile(path).ReadText("Clock", "FN", ""), text);
        EXPECT_EQ(TIniFile(path).ReadString("Clock", "FN", ""), FromCp932(ToCp932(text)));
    }

    // Text that the file holds needs nothing beside it, and an exact value left from before no
    // longer counts.
    DeleteFileW(WidePath(path).c_str());
    write(Utf8(u8"ＭＳ ゴシック"));
    EXPECT_EQ(ReadAll(path), "[Clock]\r\nFN=" + Cp932(u8"ＭＳ ゴシック") + "\r\n");
    write(Utf8(u8"Café Sans"));
    write("Cafe Sans");
    EXPECT_EQ(TIniFile(path).ReadText("Clock", "FN", ""), "Cafe Sans");

    // A version that knows only the key changes it: its value wins.
    write(Utf8(u8"맑은 고딕"));
    WriteAll(path, IniSetValue(ReadAll(path), "Clock", "FN", "Arial"));
    EXPECT_EQ(TIniFile(path).ReadText("Clock", "FN", ""), "Arial");
}

namespace {

std::string Utf16File(std::wstring_view text)
{
    std::string bytes = "\xFF\xFE";
    for (const wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

} // namespace

// A file saved as Unicode, as Notepad offers and the profile functions read and write it: read
// as UTF-16, changed and written back as UTF-16 with its mark, as the profile functions do.
TEST(IniFiles, AUtf16FileIsReadAndWrittenBackAsUtf16)
{
    const TempFolder folder;
    const std::string ours = folder.File("ours.ini");
    const std::string theirs = folder.File("theirs.ini");
    const std::string start = Utf16File(L"[Clock]\r\nFN=맑은 고딕\r\nFS=14\r\n"
                                        L"[BG]\r\nFN=C:\\그림\\사진.jpg\r\n");
    WriteAll(ours, start);
    WriteAll(theirs, start);
    TIniFile ini(ours);
    EXPECT_EQ(ini.ReadString("Clock", "FN", ""), Utf8(u8"맑은 고딕"));
    EXPECT_EQ(ini.ReadText("clock", "fn", ""), Utf8(u8"맑은 고딕"));
    EXPECT_EQ(ini.ReadInteger("Clock", "FS", 0), 14);
    EXPECT_EQ(ini.ReadText("BG", "FN", ""), Utf8(u8"C:\\그림\\사진.jpg"));
    ini.WriteInteger("Clock", "FS", 20);
    ini.WriteText("Clock", "FN", Utf8(u8"微软雅黑"));
    ini.WriteInteger("Window", "Top", 5);
    ini.UpdateFile();
    EXPECT_EQ(ReadAll(ours), Utf16File(L"[Clock]\r\nFN=微软雅黑\r\nFS=20\r\n"
                                       L"[BG]\r\nFN=C:\\그림\\사진.jpg\r\n[Window]\r\nTop=5\r\n"));
    WritePrivateProfileStringW(L"Clock", L"FS", L"20", WidePath(theirs).c_str());
    WritePrivateProfileStringW(L"Clock", L"FN", L"微软雅黑", WidePath(theirs).c_str());
    WritePrivateProfileStringW(L"Window", L"Top", L"5", WidePath(theirs).c_str());
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, WidePath(theirs).c_str());
    EXPECT_EQ(ReadAll(ours), ReadAll(theirs));
}

// The alarm sections are listed and removed whole, in either encoding, as the profile functions
// remove a section: its header and lines up to the next header, every section of that name.
TEST(IniFiles, ListsAndErasesSectionsInEitherEncoding)
{
    const TempFolder folder;
    const std::string cp932 = folder.File("cp932.ini");
    const std::string utf16 = folder.File("utf16.ini");
    WriteAll(cp932, Cp932(u8"[Alarm1]\r\nMessage=会議\r\n[時計]\r\nA=1\r\n[alarm1]\r\nB=2\r\n"
                          u8"[Alarm2]\r\nTime=7:30\r\n"));
    WriteAll(utf16, Utf16File(L"[Alarm1]\r\nMessage=会議\r\n[時計]\r\nA=1\r\n[alarm1]\r\nB=2\r\n"
                              L"[Alarm2]\r\nTime=7:30\r\n"));
    for (const std::string& path : {cp932, utf16}) {
        SCOPED_TRACE(path);
        TIniFile ini(path);
        EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"Alarm1", Utf8(u8"時計"), "alarm1",
                                                                "Alarm2"}));
        ini.EraseSection("ALARM1");
        ini.EraseSection("Timer1");
        EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{Utf8(u8"時計"), "Alarm2"}));
        ini.UpdateFile();
    }
    EXPECT_EQ(ReadAll(cp932), Cp932(u8"[時計]\r\nA=1\r\n[Alarm2]\r\nTime=7:30\r\n"));
    EXPECT_EQ(ReadAll(utf16), Utf16File(L"[時計]\r\nA=1\r\n[Alarm2]\r\nTime=7:30\r\n"));
}

// Files edited by hand read as the profile functions read them, value for value.
TEST(IniFiles, ReadsHandEditedFilesAsTheProfileFunctionsDo)
{
    if (GetACP() != 932)
        GTEST_SKIP() << "the profile functions speak code page 932 only on a Japanese system";
    const std::string files[] = {
        "[A]\r\nk=1\x1A\r\n[B\r\nx=2\r\n[c=3\r\n[a]b]\r\ny=\v4\v\r\nz= \f5\x1A\t\r\n"
        "\x1A[d]\x1A\r\nw=6\r\n\x1A",
        "[" + Cp932(u8"ゾ") + "]x]\r\nk=1\r\n[" + Cp932(u8"ゾ") + "\r\nk2=2\r\n",
        "\x1A\x1A[A] \r\n\v k \v=\x1A 8 \r\n[ B ]]\r\nk=9\r\n",
    };
    const std::pair<std::string, std::string> questions[] = {
        {"A", "k"},
        {"A", "x"},
        {"B", "x"},
        {"A", "[c"},
        {"a]b", "y"},
        {"a", "y"},
        {"a]b", "z"},
        {"d", "w"},
        {"B ]", "k"},
        {"B", "k"},
        {Cp932(u8"ゾ") + "]x", "k"},
        {Cp932(u8"ゾ") + "]x", "k2"},
        {Cp932(u8"ゾ"), "k"},
    };
    const TempFolder folder;
    const std::string path = folder.File("hand.ini");
    for (const std::string& file : files) {
        WriteAll(path, file);
        const TIniFile ini(path);
        for (const auto& [section, key] : questions) {
            char value[256] = {};
            GetPrivateProfileStringA(section.c_str(), key.c_str(), "<missing>", value, sizeof value,
                                     path.c_str());
            EXPECT_EQ(ToCp932(ini.ReadString(FromCp932(section), FromCp932(key), "<missing>")),
                      value)
                << section << "/" << key << " in " << file;
        }
    }
}

namespace {

std::vector<std::string> SortedEntries(const std::string& folder)
{
    std::vector<std::string> names = FolderEntries(folder);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Where the platform refuses the replacement (another program holds the file open without delete
// sharing, a share without the operation), the file is rewritten in place as the per-key writer
// of earlier versions did it; only when that fails too is the failure reported.
TEST(IniFiles, ARefusedReplaceRewritesTheFileInPlace)
{
    const TempFolder folder;
    const std::string path = folder.File("QIM.INI");
    const auto update = [&](int top) {
        TIniFile ini(path);
        ini.WriteInteger("Window", "Top", top);
        ini.UpdateFile();
    };
    WriteAll(path, "[Window]\r\nTop=1\r\n");
    {
        const KernelHandle reader(CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(reader);
        update(2);
    }
    EXPECT_EQ(ReadAll(path), "[Window]\r\nTop=2\r\n") << "held without delete sharing";
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"QIM.INI"});
    {
        const ImportHook replace("kernel32.dll", "ReplaceFileW", &Failure::RefuseReplace);
        ASSERT_TRUE(replace.Original());
        update(3);
        EXPECT_EQ(ReadAll(path), "[Window]\r\nTop=3\r\n") << "refused";
    }
    {
        const ImportHook replace("kernel32.dll", "ReplaceFileW", &Failure::ReplaceHalfway);
        update(4);
        EXPECT_EQ(ReadAll(path), "[Window]\r\nTop=4\r\n") << "refused after the old file moved";
    }
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"QIM.INI"});
    {
        const ImportHook replace("kernel32.dll", "ReplaceFileW", &Failure::RefuseReplace);
        const ImportHook create("kernel32.dll", "CreateFileW", &RefuseOpens<OPEN_ALWAYS>);
        originalCreateFile = create.Original();
        ExpectUpdateFails(folder, path, "[Window]\r\nTop=4\r\n", "refused and not writable");
    }
}

namespace {

// Cuts one call of WriteFile short after some bytes, as a full disk does, or fails one call of
// FlushFileBuffers (counted from 1 each; 0 for none); every other call goes through.
struct CutInPlace {
    static inline int failingWrite = 0, failingFlush = 0;
    static inline int writes = 0, flushes = 0;
    static inline DWORD budget = 0;
    static inline decltype(&WriteFile) write = nullptr;
    static inline decltype(&FlushFileBuffers) flush = nullptr;

    static void Arm(int Write, int Flush, DWORD Budget)
    {
        failingWrite = Write;
        failingFlush = Flush;
        writes = flushes = 0;
        budget = Budget;
    }
    static BOOL WINAPI Write(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                             LPOVERLAPPED overlapped)
    {
        if (++writes != failingWrite)
            return write(file, data, size, written, overlapped);
        DWORD done = 0;
        if (const DWORD now = std::min(size, budget); now > 0)
            write(file, data, now, &done, overlapped);
        if (written)
            *written = done;
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    static BOOL WINAPI Flush(HANDLE file)
    {
        if (++flushes != failingFlush)
            return flush(file);
        SetLastError(ERROR_IO_DEVICE);
        return FALSE;
    }
};

// Both hooked for the life of the object.
class CutInPlaceHooks {
public:
    CutInPlaceHooks()
    {
        CutInPlace::write = write_.Original();
        CutInPlace::flush = flush_.Original();
    }

private:
    ImportHook<decltype(&WriteFile)> write_{"kernel32.dll", "WriteFile", &CutInPlace::Write};
    ImportHook<decltype(&FlushFileBuffers)> flush_{"kernel32.dll", "FlushFileBuffers",
                                                   &CutInPlace::Flush};
};

} // namespace

// When the replace leaves the old file under its backup name and the in-place write then fails
// (a full disk), the backup is not deleted: the settings come back whole at the next read, and
// nothing else is left.
TEST(IniFiles, AFailedInPlaceWriteAfterAHalfReplaceLosesNoSettings)
{
    const TempFolder folder;
    const std::string path = folder.File("QIM.INI");
    const char* const before = "[Window]\r\nTop=1\r\n";
    for (const bool flushing : {false, true}) {
        const std::string what = flushing ? "flush" : "write";
        WriteAll(path, before);
        {
            const ImportHook replace("kernel32.dll", "ReplaceFileW", &Failure::ReplaceHalfway);
            const ImportHook move("kernel32.dll", "MoveFileExW", &Failure::FailMove);
            // The in-place write's calls come second, after the replacement's; some of its
            // bytes reach the file.
            const CutInPlaceHooks cut;
            CutInPlace::Arm(flushing ? 0 : 2, flushing ? 2 : 0, 8);
            TIniFile ini(path);
            ini.WriteString("Window", "Top", "23456");
            EXPECT_THROW(ini.UpdateFile(), Exception) << what;
            EXPECT_FALSE(FileExists(path)) << what << ": no part-written file before the backup";
        }
        EXPECT_EQ(TIniFile(path).ReadInteger("Window", "Top", 0), 1) << what;
        EXPECT_EQ(ReadAll(path), before) << what;
        EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"QIM.INI"}) << what;
    }
}

namespace {

// The folder's files and their bytes.
using FolderState = std::vector<std::pair<std::string, std::string>>;

FolderState StateOf(const std::string& folder)
{
    FolderState state;
    for (const std::string& name : SortedEntries(folder))
        state.emplace_back(name, ReadAll(folder + "\\" + name));
    return state;
}

// Notes the folder as a kill would leave it part way through one call of WriteFile (counted from
// 1), after some of its bytes; the write then goes on.
struct KillInPlace {
    static inline int killedWrite = 0, writes = 0;
    static inline DWORD budget = 0;
    static inline std::string folder;
    static inline FolderState left;
    static inline decltype(&WriteFile) write = nullptr;

    static BOOL WINAPI Write(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                             LPOVERLAPPED overlapped)
    {
        if (++writes != killedWrite)
            return write(file, data, size, written, overlapped);
        DWORD first = 0, rest = 0;
        if (const DWORD now = std::min(size, budget); now > 0 &&
                                                      !write(file, data, now, &first, overlapped))
            return FALSE;
        left = StateOf(folder);
        const BOOL done =
            write(file, static_cast<const char*>(data) + first, size - first, &rest, overlapped);
        if (written)
            *written = first + rest;
        return done;
    }
};

} // namespace

// A kill while the file is rewritten in place after the replace was refused, at any byte of that
// write, leaves the new file whole beside a backup: the next start puts it in the file's place,
// never the part-written file, and clears up.
TEST(IniFiles, AKillDuringTheInPlaceWriteLeavesTheNewSettingsForTheNextStart)
{
    const TempFolder folder;
    const std::string path = folder.File("QIM.INI");
    const char* const before = "[Window]\r\nTop=1\r\nLeft=2\r\n";
    const char* const after = "[Window]\r\nTop=23456\r\nLeft=2\r\n";
    KillInPlace::folder = folder.Path();
    const auto size = static_cast<DWORD>(std::strlen(after));
    for (const bool halfway : {false, true}) {
        for (const DWORD bytes : {0ul, 16ul, size}) {
            const std::string what = std::string(halfway ? "the old file under its backup name"
                                                         : "the replace refused") +
                                     ", killed after " + std::to_string(bytes) + " bytes";
            WriteAll(path, before);
            {
                const ImportHook replace("kernel32.dll", "ReplaceFileW",
                                         halfway ? &Failure::ReplaceHalfway
                                                 : &Failure::RefuseReplace);
                // The old file cannot go back from its backup name.
                std::optional<ImportHook<decltype(&MoveFileExW)>> move;
                if (halfway)
                    move.emplace("kernel32.dll", "MoveFileExW", &Failure::FailMove);
                const ImportHook write("kernel32.dll", "WriteFile", &KillInPlace::Write);
                KillInPlace::write = write.Original();
                // The in-place write's call comes after the replacement's own.
                KillInPlace::killedWrite = 2;
                KillInPlace::writes = 0;
                KillInPlace::budget = bytes;
                KillInPlace::left.clear();
                TIniFile ini(path);
                ini.WriteString("Window", "Top", "23456");
                ini.UpdateFile();
            }
            ASSERT_EQ(ReadAll(path), after) << what;
            EXPECT_EQ(KillInPlace::left.size(), 3u) << what << ": the file, the new one, a backup";

            for (const std::string& name : FolderEntries(folder.Path()))
                DeleteFileW(WidePath(folder.File(name)).c_str());
            for (const auto& [name, content] : KillInPlace::left)
                WriteAll(folder.File(name), content);
            EXPECT_EQ(TIniFile(path).ReadInteger("Window", "Top", 0), 23456) << what;
            EXPECT_EQ(ReadAll(path), after) << what;
            EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"QIM.INI"}) << what;
        }
    }
}

// A file rewritten in place, because the folder takes no new file or the replace is refused,
// keeps its old bytes when that write fails at any byte or its flush fails.
TEST(IniFiles, AnInPlaceWriteThatFailsPutsTheOldBytesBack)
{
    const TempFolder folder;
    const std::string path = folder.File("QIM.INI");
    const char* const before = "[Window]\r\nTop=1\r\nLeft=2\r\n";
    const auto newSize = static_cast<DWORD>(std::strlen("[Window]\r\nTop=12345\r\nLeft=2\r\n"));
    // inPlaceCall: the in-place write's call of WriteFile and of FlushFileBuffers (the
    // replacement's own come first where there is one).
    const auto expectOldBytesKept = [&](const std::string& what, int inPlaceCall, DWORD step) {
        WriteAll(path, before);
        const CutInPlaceHooks cut;
        for (DWORD bytes = 0; bytes <= newSize; bytes += step) {
            CutInPlace::Arm(inPlaceCall, 0, bytes);
            ExpectUpdateFails(folder, path, before, what + ", cut after " + std::to_string(bytes));
        }
        CutInPlace::Arm(0, inPlaceCall, 0);
        ExpectUpdateFails(folder, path, before, what + ", flush");
    };
    {
        const ImportHook create("kernel32.dll", "CreateFileW", &RefuseOpens<CREATE_NEW>);
        originalCreateFile = create.Original();
        expectOldBytesKept("no new file in the folder", 1, 1);
    }
    {
        // Each try waits out the replace's retries: a few cuts stand for the rest.
        const ImportHook replace("kernel32.dll", "ReplaceFileW", &Failure::RefuseReplace);
        expectOldBytesKept("replace refused", 2, 7);
    }
}

// A file another program holds without read sharing: read once it lets go within about two
// seconds; otherwise it counts as unreadable, reads as empty and is never written over.
TEST(IniFiles, AFileHeldLockedIsReadWhenLetGoSoonAndOtherwiseNeverWrittenOver)
{
    const TempFolder folder;
    const std::string path = folder.File("QIM.INI");
    const std::string before = "[Window]\r\nTop=7\r\n";
    WriteAll(path, before);
    const auto lock = [&] {
        return KernelHandle(CreateFileW(WidePath(path).c_str(), GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
    };
    {
        KernelHandle held = lock();
        ASSERT_TRUE(held);
        std::thread release([&] {
            Sleep(400);
            held = KernelHandle();
        });
        const TIniFile ini(path);
        EXPECT_EQ(ini.ReadInteger("Window", "Top", 0), 7);
        EXPECT_FALSE(ini.ReadFailed());
        release.join();
    }
    {
        const KernelHandle held = lock();
        ASSERT_TRUE(held);
        const TIniFile noWait(path, TIniFile::lwNoWait);
        const ULONGLONG start = GetTickCount64();
        EXPECT_TRUE(noWait.ReadFailed());
        EXPECT_LT(GetTickCount64() - start, 1000u) << "a reader ahead does not wait";
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadInteger("Window", "Top", 0), 0);
        EXPECT_TRUE(ini.ReadFailed());
        ini.WriteInteger("Window", "Top", 0);
        EXPECT_THROW(ini.UpdateFile(), Exception);
    }
    EXPECT_EQ(ReadAll(path), before);
    // Only a missing file or folder is no file.
    for (const std::string& missing :
         {folder.File("NONE.INI"), folder.Path() + "\\none\\QIM.INI"}) {
        TIniFile ini(missing);
        EXPECT_FALSE(ini.ReadFailed()) << missing;
    }
}

// What a replacement cut short by a kill or a power cut left: the new files of ended processes
// are removed and, where the file is missing, the new file that was about to take its place (it
// was whole before the replace began) becomes the file again, before the first read; a running
// process's files and every other file stay.
TEST(IniFiles, LeftoversOfAReplaceCutShortAreClearedAndALoneBackupRestored)
{
    const TempFolder folder;
    const std::string path = folder.File("QIM.INI");
    wchar_t command[] = L"cmd.exe /c pause";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION running{};
    ASSERT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE,
                               CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                               &running));
    const KernelHandle process(running.hProcess), thread(running.hThread);
    const std::string live = path + "." + std::to_string(running.dwProcessId) + ".0.new";
    // No process has this ID: IDs are multiples of four.
    const std::string dead = path + ".4294967291";
    WriteAll(dead + ".0.new", "[Window]\r\nTop=3\r\n");
    WriteAll(dead + ".0.new.old", "[Window]\r\nTop=2\r\n");
    WriteAll(dead + ".1.new", "[Window]\r\nTo");
    WriteAll(live, "[Window]\r\nTop=4\r\n");
    WriteAll(live + ".old", "[Window]\r\nTop=1\r\n");
    WriteAll(folder.File("OTHER.INI.4294967291.0.new.old"), "[Window]\r\nTop=5\r\n");
    WriteAll(path + ".bak", "[Window]\r\nTop=6\r\n");
    const std::vector<std::string> others{"OTHER.INI.4294967291.0.new.old", "QIM.INI.bak",
                                          ExtractFileName(live), ExtractFileName(live) + ".old"};

    {
        // A scanner holding the files: the settings are neither read as defaults to be written
        // over them nor deleted, and come back at the next start.
        const ImportHook move("kernel32.dll", "MoveFileExW", &Failure::FailMove);
        const TIniFile ini(path);
        EXPECT_TRUE(ini.ReadFailed());
        EXPECT_TRUE(FileExists(dead + ".0.new") && FileExists(dead + ".0.new.old"));
    }
    EXPECT_EQ(TIniFile(path).ReadInteger("Window", "Top", 0), 3) << "the new file, not the backup";
    std::vector<std::string> expected = others;
    expected.push_back("QIM.INI");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedEntries(folder.Path()), expected);

    // With the file in its place, a backup left is stale too.
    WriteAll(dead + ".0.new.old", "[Window]\r\nTop=2\r\n");
    WriteAll(path, "[Window]\r\nTop=8\r\n");
    EXPECT_EQ(TIniFile(path).ReadInteger("Window", "Top", 0), 8);
    EXPECT_EQ(SortedEntries(folder.Path()), expected);
    TerminateProcess(process.Get(), 0);
}
