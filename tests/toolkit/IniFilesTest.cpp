// The settings file: code page 932 bytes on every system, read and written as the profile
// functions of a Japanese system read and write them.
#include "support/QimTest.h"
#include "support/TempFolder.h"
#include "toolkit/IniFiles.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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
    EXPECT_EQ(ReadAll(path), "[Clock]\r\nFN=" + Cp932(u8"ＭＳ ゴシック") + "\r\nFS=14\r\n");
    EXPECT_EQ(ini.ReadString("clock", "fn", ""), Utf8(u8"ＭＳ ゴシック"));
    EXPECT_EQ(ini.ReadInteger("Clock", "FS", 0), 14);
    EXPECT_EQ(ini.ReadString("Clock", "Missing", "default"), "default");
    EXPECT_EQ(TIniFile(folder.File("none.ini")).ReadString("Clock", "FN", "x"), "x");
}

// A change that makes the file shorter leaves none of the old bytes behind, and a file the user
// hid or marked as a system file is written in place and keeps those attributes.
TEST(IniFiles, AShorterFileLeavesNoOldBytesAndAHiddenFileStaysHidden)
{
    const TempFolder folder("hidden");
    const std::string path = folder.File("QIM.INI");
    WriteAll(path, "[Clock]\r\nFS=10\r\nFN=Arial\r\n");
    const std::wstring wide = WidePath(path);
    const DWORD hidden = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), hidden));
    TIniFile(path).WriteInteger("Clock", "FS", 9);
    EXPECT_EQ(ReadAll(path), "[Clock]\r\nFS=9\r\nFN=Arial\r\n");
    EXPECT_EQ(GetFileAttributesW(wide.c_str()) & hidden, hidden);
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
}
