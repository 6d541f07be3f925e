// The kind word, the filter sets, the list filter, the exclusive-set rule and how enumerated and
// printer faces build the catalogue.
#include "controls/logic/FontFilter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// Case-insensitive on ASCII letters, as the locale's comparison is for these names.
int CompareNoCase(std::string_view a, std::string_view b)
{
    // Stops at the end of the shorter name; the first differing letter decides.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // The cast matters because tolower is undefined for negative values, which a plain char
        // above 127 can have.
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one name begins the other, the shorter sorts first, so "M" comes before "M2". Names of
    // equal length that reach this point, such as "Courier" and "COURIER", count as the same face.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Sorting and merging in a test must share one ordering, or the insertion places would not match
// the sorted list.
const FontNameCompare Compare = CompareNoCase;

constexpr std::uint32_t Charset(unsigned charset)
{
    // Moves the charset clear of the low type bits. Charset 0 adds nothing, so a kind of 4 with
    // charset 0 is still 4.
    return charset << FontKind::CharsetShift;
}

std::vector<std::string> Names(const std::vector<FontEntry>& entries)
{
    // Drops the kinds, so that a test can check the order of faces on its own.
    std::vector<std::string> names;
    for (const FontEntry& entry : entries)
        names.push_back(entry.Name);
    return names;
}

} // namespace

TEST(FontFilterTest, FilterSetWordHasBitNForOrdinalN)
{
    // 255 is bits 0 to 7, the first eight members. The ninth, fnfLyingFont, has bit 8 and is left
    // out of the defaults.
    EXPECT_EQ(FontNameFiltersWord(DefaultCollectFilters), 255);
    EXPECT_FALSE(DefaultCollectFilters.Contains(fnfLyingFont));
    // 0x104 is bit 8 for fnfLyingFont plus bit 2 for fnfRaster. These bits number the filters and
    // differ from the kind word, where a raster face is 1.
    EXPECT_EQ(FontNameFiltersWord({fnfRaster, fnfLyingFont}), 0x104);
    EXPECT_EQ(FontNameFiltersFromWord(0x104), (TFontNameFilters{fnfRaster, fnfLyingFont}));
    // Bits past the ninth member are no filter.
    EXPECT_EQ(FontNameFiltersFromWord(0xFF00), (TFontNameFilters{fnfLyingFont}));
}

TEST(FontFilterTest, KindWordFromOneEnumerationReport)
{
    // Only the low bits of the pitch value count here. 0x27 ends in binary 0111, so bit 0 is set
    // and the face is not fixed, while 0x36 ends in 0110 and is. With type 0, 0x33 has the vector
    // bit set and 0x01 does not, which leaves a kind of 0.
    struct Case {
        unsigned type, pitch, charset;
        std::uint32_t kind;
    } cases[] = {
        // A proportional TrueType face reported under Shift-JIS: variable pitch sets bit 0 of
        // pitch.
        {4, 0x27, 128, 0x4 | Charset(128)},
        // A fixed-pitch one: the pitch bit is clear.
        {4, 0x36, 128, 0x4 | Charset(128) | FontKind::FixedPitch},
        {1, 0x31, 0, 0x1},
        {2, 0x01, 2, 0x2 | Charset(2)},
        // A vector face: type 0 with the vector bit; a vector bit beside a type does not count.
        {0, 0x33, 255, FontKind::Vector | Charset(255)},
        {4, 0x03, 0, 0x4},
        {0, 0x01, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontKindWord(c.type, c.pitch, c.charset), c.kind)
            << c.type << " " << c.pitch << " " << c.charset;
}

TEST(FontFilterTest, FilterSetOfKindWordAndName)
{
    const std::uint32_t all = 0x7 | FontKind::Vector | FontKind::OnPrinter | FontKind::FixedPitch;
    // 0x1BF is all nine filter bits except bit 6. A kind word carries a single charset, so the
    // filters that depend on different charsets cannot all be on at once.
    EXPECT_EQ(FontNameFiltersOf(all | Charset(2), "@x"), FontNameFiltersFromWord(0x1BF));
    // The "@" counts only at the start of the name, so "a@" does not bring in fnfLyingFont.
    EXPECT_EQ(FontNameFiltersOf(Charset(128), "a@"), (TFontNameFilters{fnfJapanese}));
    // Printer only is no filter of its own; an empty name has no "@".
    EXPECT_EQ(FontNameFiltersOf(FontKind::PrinterOnly, ""), TFontNameFilters{});
}

TEST(FontFilterTest, WhichFacesAListCollects)
{
    const TFontNameFilters none;
    const TFontNameFilters defaults = DefaultCollectFilters;
    const std::uint32_t trueType = FontKind::TrueType;
    // A shared face is on the screen and the printer. It lacks PrinterOnly, and that is why it
    // passes a collect set without fnfPrinter.
    const std::uint32_t shared = FontKind::TrueType | FontKind::OnPrinter;
    const std::uint32_t printerOnly =
        FontKind::Device | FontKind::OnPrinter | FontKind::PrinterOnly;
    struct Case {
        const char* what;
        // These are settled before kind and name are looked at: visible lists the face whatever
        // else holds, then invisible hides it, and only with both false do the filter sets decide.
        bool visible, invisible;
        std::uint32_t kind;
        const char* name;
        // The face's type and its attributes must all be in collect, so 0xF0, which holds no type,
        // lists nothing. For exclusive it is the other way round: the face must have every member
        // of the set, and an empty set asks for nothing. With {fnfTrueType, fnfFixedPitch}, "Mono"
        // has both and passes, while "Arial" lacks the fixed pitch and fails.
        TFontNameFilters collect, exclusive;
        bool listed;
    } cases[] = {
        {"default lists a TrueType face", false, false, trueType, "Arial", defaults, none, true},
        {"default lists raster", false, false, FontKind::Raster, "System", defaults, none, true},
        {"default lists vector", false, false, FontKind::Vector, "Modern", defaults, none, true},
        {"default lists device", false, false, printerOnly, "Helvetica", defaults, none, true},
        {"default hides vertical faces", false, false, trueType, "@Gothic", defaults, none, false},
        {"vertical faces when collected", false, false, trueType, "@Gothic",
         FontNameFiltersFromWord(0x1FF), none, true},
        {"no type bit is never listed", false, false, Charset(128), "Odd", defaults, none, false},
        {"uncollected attribute hides", false, false, trueType | Charset(2), "Symbol",
         TFontNameFilters{fnfTrueType}, none, false},
        {"a shared face passes without fnfPrinter", false, false, shared, "Courier New",
         TFontNameFilters{fnfTrueType}, none, true},
        {"a printer-only face needs fnfPrinter", false, false, printerOnly, "Helvetica",
         TFontNameFilters{fnfDevice}, none, false},
        {"exclusive printer lists printer-only", false, false, printerOnly, "Helvetica", defaults,
         TFontNameFilters{fnfPrinter}, true},
        {"exclusive printer drops shared faces", false, false, shared, "Courier New", defaults,
         TFontNameFilters{fnfPrinter}, false},
        {"exclusive needs every member", false, false, trueType | FontKind::FixedPitch, "Mono",
         defaults, TFontNameFilters{fnfTrueType, fnfFixedPitch}, true},
        {"exclusive member missing", false, false, trueType, "Arial", defaults,
         TFontNameFilters{fnfTrueType, fnfFixedPitch}, false},
        {"no collected type lists nothing", false, false, trueType, "Arial",
         FontNameFiltersFromWord(0xF0), none, false},
        {"visible overrides every test", true, false, Charset(2), "@Sym", none,
         TFontNameFilters{fnfRaster}, true},
        {"visible wins over invisible", true, true, trueType, "Arial", defaults, none, true},
        {"invisible hides", false, true, trueType, "Arial", defaults, none, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CollectsFontName(c.visible, c.invisible, c.kind, c.name, c.collect, c.exclusive),
                  c.listed)
            << c.what;
}

TEST(FontFilterTest, ExclusiveTypeValuesActAsRadioButtons)
{
    // Each result is passed on as the old value of the next call, so the order of the calls
    // matters. Starting from an empty set, both requested types are new and just one, fnfRaster,
    // is kept.
    TFontNameFilters value;
    value = AdjustExclusiveFilters(value, {fnfRaster, fnfTrueType});
    EXPECT_EQ(value, (TFontNameFilters{fnfRaster}));
    // The request is the same as before, but fnfRaster is now the old value, so fnfTrueType is the
    // newcomer and replaces it.
    value = AdjustExclusiveFilters(value, {fnfRaster, fnfTrueType});
    EXPECT_EQ(value, (TFontNameFilters{fnfTrueType}));
    // Fixed pitch is an attribute and not a type, so it joins fnfTrueType without displacing it.
    value = AdjustExclusiveFilters(value, {fnfTrueType, fnfFixedPitch});
    EXPECT_EQ(value, (TFontNameFilters{fnfTrueType, fnfFixedPitch}));
    // Attributes ride along with the one type kept; no new type leaves the value as given.
    EXPECT_EQ(
        AdjustExclusiveFilters({fnfTrueType}, {fnfDevice, fnfVector, fnfTrueType, fnfPrinter}),
        (TFontNameFilters{fnfDevice, fnfPrinter}));
    // Both types were already in the old value, so there is no newcomer to choose and the two stay
    // together.
    EXPECT_EQ(AdjustExclusiveFilters({fnfDevice, fnfVector}, {fnfDevice, fnfVector, fnfJapanese}),
              (TFontNameFilters{fnfDevice, fnfVector, fnfJapanese}));
}

TEST(FontFilterTest, RepeatedReportsOfAFaceKeepTheFirst)
{
    std::vector<FontEntry> entries;
    AddEnumeratedFace(entries, "Gothic", 4 | Charset(128), Compare);
    // Equal to the preceding name apart from case, so it is dropped whole: the entry keeps the
    // first spelling and charset 128.
    AddEnumeratedFace(entries, "GOTHIC", 4 | Charset(0), Compare);
    AddEnumeratedFace(entries, "Arial", 4, Compare);
    // Only the directly preceding face counts.
    AddEnumeratedFace(entries, "Gothic", 4 | Charset(161), Compare);
    EXPECT_EQ(entries,
              (std::vector<FontEntry>{
                  {"Gothic", 4 | Charset(128)}, {"Arial", 4}, {"Gothic", 4 | Charset(161)}}));
}

TEST(FontFilterTest, PrinterFacesMergeByOrAndInsertAtTheirSortedPlace)
{
    // Deliberately out of order and in mixed case. A plain byte comparison would put "arial" after
    // "Zeta", while this ordering puts it first.
    std::vector<FontEntry> catalogue{{"Zeta", 4}, {"arial", 4}, {"Courier", 1}, {"Mincho", 4}};
    SortFontEntries(catalogue, Compare);
    ASSERT_EQ(Names(catalogue), (std::vector<std::string>{"arial", "Courier", "Mincho", "Zeta"}));

    std::vector<FontEntry> printer{{"Times", 2}, {"COURIER", 2 | Charset(77)},
                                   {"AAA", 2},   {"Helvetica", 2},
                                   {"Zz", 2},    {"Arial", 4}};
    SortFontEntries(printer, Compare);
    // Changes the catalogue in place and keeps it sorted, with the printer's faces matched by name
    // regardless of case.
    MergePrinterFaces(catalogue, printer, Compare);

    // A face found only on the printer gets both flags. One already in the catalogue gets
    // OnPrinter alone, which keeps it apart from the printer-only faces in the filter.
    const std::uint32_t added = 2 | FontKind::OnPrinter | FontKind::PrinterOnly;
    // Matching faces keep the catalogue's spelling and have their kinds combined: "Courier" goes
    // from 1 to 3 by taking the printer's 2, and also takes its charset 77. "Mincho" and "Zeta"
    // are not on the printer and stay at 4.
    EXPECT_EQ(catalogue, (std::vector<FontEntry>{{"AAA", added},
                                                 {"arial", 4 | FontKind::OnPrinter},
                                                 {"Courier", 3 | Charset(77) | FontKind::OnPrinter},
                                                 {"Helvetica", added},
                                                 {"Mincho", 4},
                                                 {"Times", added},
                                                 {"Zeta", 4},
                                                 {"Zz", added}}));
}

TEST(FontFilterTest, PrinterPassCornerCases)
{
    // A printer with no fonts changes nothing; an empty screen takes the printer's faces in order.
    std::vector<FontEntry> catalogue{{"Arial", 4}};
    MergePrinterFaces(catalogue, {}, Compare);
    EXPECT_EQ(catalogue, (std::vector<FontEntry>{{"Arial", 4}}));

    std::vector<FontEntry> empty;
    // The faces are given as B, A, C, so the sorted result shows that each one is placed by name
    // even when the input is not in order.
    MergePrinterFaces(empty, {{"B", 2}, {"A", 2}, {"C", 2}}, Compare);
    EXPECT_EQ(Names(empty), (std::vector<std::string>{"A", "B", "C"}));

    // A printer face equal to the name before its place lands after it (first greater name).
    std::vector<FontEntry> twins{{"A", 4}, {"M", 4}};
    // "M2" is greater than both "A" and "M", finds no greater name to stand before and goes to the
    // end. "B" then goes in before "M".
    MergePrinterFaces(twins, {{"M2", 2}, {"B", 2}}, Compare);
    EXPECT_EQ(Names(twins), (std::vector<std::string>{"A", "B", "M", "M2"}));
}
