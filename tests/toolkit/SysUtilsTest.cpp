// Text conversions at the platform boundary, and path parts of the program's UTF-8 names.
#include "support/QimTest.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

TEST(PathParts, JapaneseNamesSplitAtTheirSeparators)
{
    const std::string folder = Utf8(u8"C:\\ソフト\\");
    const std::string exe = folder + Utf8(u8"時計表.EXE");
    EXPECT_EQ(ExtractFileName(exe), Utf8(u8"時計表.EXE"));
    EXPECT_EQ(ExtractFileExt(exe), ".EXE");
    EXPECT_EQ(ChangeFileExt(exe, ".INI"), folder + Utf8(u8"時計表.INI"));
    EXPECT_EQ(ExtractFileName(folder + Utf8(u8"能")), Utf8(u8"能"));
}

TEST(TextConversion, TheSameOnEverySystemCodePage)
{
    // Japanese, Korean, an accented letter and a character outside the basic plane.
    const std::string text = Utf8(u8"時計 시계 Café \U0001F600");
    const std::wstring wide = Wide(text);
    EXPECT_EQ(wide, L"時計 시계 Café \U0001F600");
    EXPECT_EQ(Utf8(wide), text);
    EXPECT_EQ(Wide(""), L"");
    EXPECT_EQ(Utf8(std::wstring_view()), "");
    // Malformed UTF-8 becomes a replacement character, never a failure or a lost byte's neighbour.
    EXPECT_EQ(Wide("a\xFF"
                   "b"),
              L"a\uFFFD"
              "b");

    // Code page 932 exactly as a Japanese system writes it; what it cannot hold becomes "?".
    EXPECT_EQ(ToCp932(Utf8(u8"ＭＳ ゴシック")),
              "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E");
    EXPECT_EQ(FromCp932("\x8E\x9E\x8C\x76\x95\x5C"), Utf8(u8"時計表"));
    EXPECT_EQ(ToCp932(Utf8(u8"ｱ시")), "\xB1?");
}

TEST(TextConversion, AnUnpairedSurrogateOfAFileNameNamesTheSameFileAfterTheRoundTrip)
{
    // Legal in Windows file names; the system's UTF-8 code page would make them U+FFFD.
    for (const std::wstring& name :
         {std::wstring(L"a\xD800"
                       L"b"),
          std::wstring(L"\xDC00"), std::wstring(L"x\xDC00\xD800"), std::wstring(L"\xD83D\xDE00")})
        EXPECT_EQ(Wide(Utf8(name)), name);
    EXPECT_EQ(Wide("a\xFF"
                   "b"),
              L"a\xFFFD"
              L"b")
        << "invalid bytes are replaced";
}

TEST(LongPaths, BuffersAreSizedFromThePlatformsFirstAnswer)
{
    // A relative name far beyond MAX_PATH, made absolute against the current folder.
    const std::wstring name(400, L'n');
    wchar_t current[4096] = {};
    const DWORD currentLength = GetCurrentDirectoryW(4096, current);
    ASSERT_GT(currentLength, 0u);
    std::wstring expected(current, currentLength);
    if (expected.back() != L'\\')
        expected += L'\\';
    EXPECT_EQ(FullPathName(name), expected + name);
    const std::wstring absolute = L"C:\\" + std::wstring(300, L'a') + L"\\" + std::wstring(5, L'b');
    EXPECT_EQ(FullPathName(absolute), absolute);
}

TEST(LongPaths, TheManifestDeclaresThem)
{
    // The program's resources are linked into the tests too.
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    const std::string manifest(bytes, SizeofResource(nullptr, found));
    EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                            "WindowsSettings\">true</longPathAware>"),
              std::string::npos)
        << manifest;
}
