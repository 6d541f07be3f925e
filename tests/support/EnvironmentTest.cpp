// The session that runs the tests must behave like a Japanese Windows desktop: code page 932,
// Japanese time format, a display, and the font faces that the forms ask for. Other tests take
// these for granted, so a broken set-up fails here first, with a clear name.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kJapaneseCodePage = 932;

// Source files are UTF-8; the "A" functions want code page 932 text.
std::string toCp932(const char8_t* utf8)
{
    const auto* bytes = reinterpret_cast<const char*>(utf8);
    const int wideLength =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, -1, nullptr, 0);
    std::wstring wide(wideLength, L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, -1, wide.data(), wideLength);
    const int length =
        WideCharToMultiByte(kJapaneseCodePage, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(length, '\0');
    WideCharToMultiByte(kJapaneseCodePage, 0, wide.c_str(), -1, text.data(), length, nullptr,
                        nullptr);
    text.resize(length - 1); // drop the terminator that -1 made the functions count
    return text;
}

TEST(Environment, AnsiCodePageAndUserLocaleAreJapanese)
{
    EXPECT_EQ(GetACP(), kJapaneseCodePage);
    EXPECT_EQ(GetUserDefaultLCID(), 0x0411u);
    EXPECT_TRUE(IsDBCSLeadByte(0x82));
    EXPECT_FALSE(IsDBCSLeadByte('A'));
}

// The run names the system it stands for: Japanese unless QIM_TEST_CODEPAGE names another one,
// so that a run meant to be English cannot pass on a Japanese system by mistake.
TEST(Environment, CodePageIsTheRunsOwn)
{
    char wanted[16] = {};
    const UINT codePage = GetEnvironmentVariableA("QIM_TEST_CODEPAGE", wanted, sizeof wanted) > 0
                              ? static_cast<UINT>(std::stoul(wanted))
                              : kJapaneseCodePage;
    EXPECT_EQ(GetACP(), codePage);
}

TEST(Environment, UserTimeFormatIsJapanese)
{
    SYSTEMTIME time{};
    time.wHour = 7;
    time.wMinute = 8;
    time.wSecond = 9;
    char text[64] = {};
    ASSERT_GT(GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, text, sizeof text), 0);
    EXPECT_STREQ(text, "7:08:09");

    char morning[16] = {};
    ASSERT_GT(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_S1159, morning, sizeof morning), 0);
    EXPECT_EQ(morning, toCp932(u8"午前"));
}

TEST(Environment, TopLevelWindowCanBeCreatedAndShown)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "QimEnvironmentTestWindow";
    ASSERT_NE(RegisterClassA(&windowClass), 0) << GetLastError();

    HWND window =
        CreateWindowExA(0, windowClass.lpszClassName, "environment", WS_OVERLAPPEDWINDOW, 10, 10,
                        200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    EXPECT_NE(window, nullptr) << "no display? " << GetLastError();
    if (window) {
        ShowWindow(window, SW_SHOWNOACTIVATE);
        EXPECT_TRUE(IsWindowVisible(window));
        RECT client{};
        EXPECT_TRUE(GetClientRect(window, &client));
        EXPECT_GT(client.right, 0);
        DestroyWindow(window);
    }
    UnregisterClassA(windowClass.lpszClassName, windowClass.hInstance);
}

struct FaceCase {
    const char* label;
    const char8_t* face;
    BYTE charset;
};

struct EnumeratedFace {
    BYTE charset;
    DWORD fontType;
};

int CALLBACK collectFace(const LOGFONTA* font, const TEXTMETRICA*, DWORD fontType, LPARAM param)
{
    auto* found = reinterpret_cast<std::vector<EnumeratedFace>*>(param);
    found->push_back({font->lfCharSet, fontType});
    return 1;
}

class EnvironmentFace : public testing::TestWithParam<FaceCase> {};

// The face enumerates under its own name (not only through substitution), in the charset the
// forms ask for, as a TrueType face.
TEST_P(EnvironmentFace, EnumeratesAsTrueTypeInItsCharset)
{
    const std::string face = toCp932(GetParam().face);
    ASSERT_LT(face.size(), static_cast<size_t>(LF_FACESIZE));
    LOGFONTA query{};
    query.lfCharSet = DEFAULT_CHARSET;
    face.copy(query.lfFaceName, face.size());

    std::vector<EnumeratedFace> found;
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EnumFontFamiliesExA(screen, &query, collectFace, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);

    ASSERT_FALSE(found.empty()) << GetParam().label << " does not enumerate";
    bool inCharset = false;
    for (const auto& entry : found) {
        EXPECT_TRUE(entry.fontType & TRUETYPE_FONTTYPE) << "font type " << entry.fontType;
        inCharset = inCharset || entry.charset == GetParam().charset;
    }
    EXPECT_TRUE(inCharset) << "charset " << int(GetParam().charset) << " missing";
}

INSTANTIATE_TEST_SUITE_P(
    Faces, EnvironmentFace,
    testing::Values(FaceCase{"MsPGothicJapanese", u8"ＭＳ Ｐゴシック", SHIFTJIS_CHARSET},
                    FaceCase{"MsGothicJapanese", u8"ＭＳ ゴシック", SHIFTJIS_CHARSET},
                    FaceCase{"MsPGothic", u8"MS PGothic", SHIFTJIS_CHARSET},
                    FaceCase{"MsGothic", u8"MS Gothic", SHIFTJIS_CHARSET},
                    FaceCase{"MsUiGothic", u8"MS UI Gothic", SHIFTJIS_CHARSET},
                    FaceCase{"Verdana", u8"Verdana", ANSI_CHARSET}),
    [](const testing::TestParamInfo<FaceCase>& info) { return std::string(info.param.label); });

} // namespace
