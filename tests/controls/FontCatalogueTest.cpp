// The font catalogue as the program builds it at start: the screen's faces and those of the real
// printer that the test run provides, the printer pass left out or failing, and the list filter
// over the real catalogue.
#include "controls/FontCatalogue.h"
#include "support/QimTest.h"
#include "toolkit/Printers.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

namespace {

using Catalogue = std::map<std::string, std::uint32_t, std::less<>>;

Catalogue Snapshot()
{
    Catalogue faces;
    const TStrings& all = AllFontNames();
    for (int i = 0; i < all.Count(); ++i)
        faces.emplace(all.Strings(i), FontKindOf(all, i));
    return faces;
}

class FontCatalogueTest : public testing::Test {
protected:
    // Every test leaves the catalogue as the program start made it.
    void TearDown() override { BuildFontNameList(); }
};

} // namespace

TEST_F(FontCatalogueTest, SortedByTheLocaleWithEachFaceOnce)
{
    const TStrings& all = AllFontNames();
    ASSERT_GT(all.Count(), 20);
    for (int i = 1; i < all.Count(); ++i)
        EXPECT_LT(AnsiCompareText(all.Strings(i - 1), all.Strings(i)), 0)
            << all.Strings(i - 1) << " / " << all.Strings(i);
    ASSERT_NE(TrueTypeIconBitmap(), nullptr);
    ASSERT_NE(DeviceTypeIconBitmap(), nullptr);

    // A Japanese face is reported under Shift-JIS first; its vertical twin is there too.
    const int gothic = all.IndexOf(Utf8(u8"ＭＳ ゴシック"));
    ASSERT_GE(gothic, 0);
    // (The test printer offers it too.)
    EXPECT_EQ(FontNameFiltersOf(all, gothic).Exclude(fnfPrinter),
              (TFontNameFilters{fnfTrueType, fnfJapanese, fnfFixedPitch}));
    const int vertical = all.IndexOf(Utf8(u8"@ＭＳ ゴシック"));
    ASSERT_GE(vertical, 0);
    EXPECT_TRUE(FontNameFiltersOf(all, vertical).Contains(fnfLyingFont));
    EXPECT_EQ(FontNameFiltersOf(all, -1), TFontNameFilters{});
    EXPECT_EQ(FontNameFiltersOf(all, all.Count()), TFontNameFilters{});
    EXPECT_FALSE(IsPrinterOnlyFont(all, all.Count()));
}

TEST_F(FontCatalogueTest, RealPrinterAddsItsFacesToTheScreensFaces)
{
    ASSERT_FALSE(Printer()->Printers().empty())
        << "scripts/test.sh provides a CUPS printer; without it this test cannot run";
    const Catalogue withPrinter = Snapshot();
    BuildFontNameList(nullptr);
    const Catalogue screen = Snapshot();

    int shared = 0;
    for (const auto& [name, kind] : screen) {
        const auto found = withPrinter.find(name);
        ASSERT_NE(found, withPrinter.end()) << name;
        // The printer's bits join by OR; nothing of the screen's is lost.
        EXPECT_EQ(found->second & kind, kind) << name;
        EXPECT_EQ(found->second & FontKind::PrinterOnly, 0u) << name;
        if (found->second & FontKind::OnPrinter)
            ++shared;
    }
    int printerOnly = 0;
    for (const auto& [name, kind] : withPrinter) {
        if (screen.contains(name))
            continue;
        ++printerOnly;
        EXPECT_EQ(kind & (FontKind::OnPrinter | FontKind::PrinterOnly),
                  FontKind::OnPrinter | FontKind::PrinterOnly)
            << name;
    }
    EXPECT_GT(shared, 0);
    EXPECT_GT(printerOnly, 0);
    // The PostScript printer's own Helvetica is a device face the screen does not have.
    EXPECT_EQ(withPrinter.at("Helvetica") & 0x7, FontKind::Device);
}

TEST_F(FontCatalogueTest, NoPrinterOrOneThatCannotBeOpenedGivesTheScreensFaces)
{
    BuildFontNameList(nullptr);
    const Catalogue screen = Snapshot();
    for (const auto& [name, kind] : screen)
        EXPECT_EQ(kind & (FontKind::OnPrinter | FontKind::PrinterOnly), 0u) << name;

    TPrinter missing;
    missing.SetPrinter("No such printer");
    EXPECT_THROW(missing.Handle(), EPrinter);
    BuildFontNameList(&missing);
    EXPECT_EQ(Snapshot(), screen);
}

TEST_F(FontCatalogueTest, FilterOverTheRealCatalogue)
{
    const TStrings& all = AllFontNames();
    TStringList visible;
    TStringList invisible;
    TStringList items;
    CollectFontNames(&items, &visible, &invisible, DefaultCollectFilters, {});
    int typed = 0;
    for (int i = 0; i < all.Count(); ++i) {
        const std::string& name = all.Strings(i);
        const bool hasType = (FontKindOf(all, i) & (0x7 | FontKind::Vector)) != 0;
        if (hasType && name[0] != '@')
            ++typed;
        EXPECT_EQ(items.IndexOf(name) >= 0, hasType && name[0] != '@') << name;
    }
    EXPECT_EQ(items.Count(), typed);
    // Items carry the catalogue's kind words.
    const int helvetica = items.IndexOf("Helvetica");
    ASSERT_GE(helvetica, 0);
    EXPECT_TRUE(IsPrinterOnlyFont(items, helvetica));

    CollectFontNames(&items, &visible, &invisible, DefaultCollectFilters, {fnfPrinter});
    ASSERT_GT(items.Count(), 0);
    for (int i = 0; i < items.Count(); ++i)
        EXPECT_TRUE(IsPrinterOnlyFont(items, i)) << items.Strings(i);

    // No type collected: only the visible names the catalogue holds, "@" or not.
    visible.Add("helvetica");
    visible.Add("No such face");
    visible.Add(Utf8(u8"@ＭＳ ゴシック"));
    invisible.Add("Helvetica");
    CollectFontNames(&items, &visible, &invisible, FontNameFiltersFromWord(0xF0), {});
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items.Strings(0), Utf8(u8"@ＭＳ ゴシック"));
    EXPECT_EQ(items.Strings(1), "Helvetica");
}

TEST(FontEnumProcTest, OddFaceNamesAreRecordedSafely)
{
    std::vector<FontEntry> entries;
    TEXTMETRICW metric{};
    metric.tmPitchAndFamily = 0x27;
    metric.tmCharSet = SHIFTJIS_CHARSET;
    LOGFONTW face{};
    // All 32 characters used, no terminator: never read past the field, and the name kept to the
    // 31 code page 932 bytes a font holds, a double-byte character that would be cut dropped whole.
    std::wstring name = L"AB";
    while (name.size() < LF_FACESIZE)
        name += L'\u30B4'; // ゴ
    name.copy(face.lfFaceName, LF_FACESIZE);
    EXPECT_EQ(FontEnumProc(&face, &metric, TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(&entries)),
              1);
    ASSERT_EQ(entries.size(), 1u);
    std::string kept = "AB";
    for (int i = 0; i < 14; ++i)
        kept += Utf8(u8"ゴ");
    EXPECT_EQ(entries[0].Name, kept);
    EXPECT_EQ(entries[0].Kind, 4u | (128u << 16));

    // The same face again under another set (any case) adds nothing; a vertical face is a face.
    name[0] = L'a';
    name.copy(face.lfFaceName, LF_FACESIZE);
    metric.tmCharSet = ANSI_CHARSET;
    FontEnumProc(&face, &metric, TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(&entries));
    std::wcscpy(face.lfFaceName, L"@Face");
    FontEnumProc(&face, &metric, TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(&entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].Name, "@Face");
}
