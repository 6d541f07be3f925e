#pragma once
// The font catalogue's kind word, the filter sets derived from it and the decisions made on them:
// which faces a font name list shows, and how enumerated and printer faces join the catalogue.
// Names are compared by a function the caller gives (the locale's case-insensitive comparison on
// Windows), so this stays free of the platform.

#include "toolkit/Classes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum TFontNameFilter {
    fnfDevice,
    fnfVector,
    fnfRaster,
    fnfTrueType,
    fnfPrinter,
    fnfSymbolFont,
    fnfJapanese,
    fnfFixedPitch,
    fnfLyingFont
};
using TFontNameFilters = TSet<TFontNameFilter>;

constexpr int FontNameFilterCount = fnfLyingFont + 1;

// The set as a word: bit n for the member of ordinal n.
constexpr std::uint16_t FontNameFiltersWord(TFontNameFilters Filters)
{
    std::uint16_t word = 0;
    for (int i = 0; i < FontNameFilterCount; ++i)
        if (Filters.Contains(static_cast<TFontNameFilter>(i)))
            word |= static_cast<std::uint16_t>(1u << i);
    return word;
}

constexpr TFontNameFilters FontNameFiltersFromWord(std::uint16_t Word)
{
    TFontNameFilters filters;
    for (int i = 0; i < FontNameFilterCount; ++i)
        if (Word & (1u << i))
            filters.Include(static_cast<TFontNameFilter>(i));
    return filters;
}

// Every filter but fnfLyingFont (the word 255): what a font name list collects by default.
constexpr TFontNameFilters DefaultCollectFilters = FontNameFiltersFromWord(255);

namespace FontKind {
constexpr std::uint32_t Raster = 0x1;
constexpr std::uint32_t Device = 0x2;
constexpr std::uint32_t TrueType = 0x4;
constexpr std::uint32_t Vector = 0x200;
constexpr std::uint32_t FixedPitch = 0x400;
constexpr std::uint32_t PrinterOnly = 0x800;
constexpr std::uint32_t OnPrinter = 0x80000000u;
constexpr int CharsetShift = 16;
} // namespace FontKind

// Pitch and family bits of a text metric, and character sets, as the platform defines them.
constexpr unsigned PitchFixedBitClear = 0x1; // TMPF_FIXED_PITCH: set for variable pitch
constexpr unsigned PitchVector = 0x2;        // TMPF_VECTOR
constexpr unsigned SymbolCharset = 2;
constexpr unsigned ShiftJisCharset = 128;

// The kind word of one enumeration report.
std::uint32_t FontKindWord(unsigned FontType, unsigned PitchAndFamily, unsigned Charset);

// The filters a face with this kind word and name has; fnfPrinter means "available on the
// printer" here.
TFontNameFilters FontNameFiltersOf(std::uint32_t Kind, std::string_view Name);

// Whether a face passes a list's filter. Visible names win over invisible ones, and both over
// the sets.
bool CollectsFontName(bool InVisibleNames, bool InInvisibleNames, std::uint32_t Kind,
                      std::string_view Name, TFontNameFilters Collect, TFontNameFilters Exclusive);

// The type values of an exclusive set act as radio buttons: of the type values that Next adds to
// Current, the first (device, vector, raster, TrueType) is kept alone.
TFontNameFilters AdjustExclusiveFilters(TFontNameFilters Current, TFontNameFilters Next);

// Negative, zero or positive as A sorts before, equal to or after B.
using FontNameCompare = std::function<int(std::string_view A, std::string_view B)>;

struct FontEntry {
    std::string Name;
    std::uint32_t Kind = 0;
    bool operator==(const FontEntry&) const = default;
};

// Records one enumeration report, unless it repeats the directly preceding face (the same face
// under another character set): the first report's kind word stands.
void AddEnumeratedFace(std::vector<FontEntry>& Entries, std::string_view Name, std::uint32_t Kind,
                       const FontNameCompare& Compare);

// Sorts by name, keeping the enumeration order of equal names.
void SortFontEntries(std::vector<FontEntry>& Entries, const FontNameCompare& Compare);

// Joins the printer's faces into the catalogue, which must be sorted by Compare: a face the
// catalogue has takes the printer's bits and OnPrinter; any other is inserted before the first
// greater name, marked printer only, so the catalogue stays sorted.
void MergePrinterFaces(std::vector<FontEntry>& Catalogue, const std::vector<FontEntry>& Printer,
                       const FontNameCompare& Compare);
