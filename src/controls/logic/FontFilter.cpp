/*
 * Packs what a font enumeration reports into one word per face, turns that word back into a set of
 * filters, and decides from the set whether a name list shows the face. The catalogue is built in
 * a fixed order: faces are added as reported, sorted, and only then joined with the printer's
 * faces, because the join is a binary search. Sorting and joining need the same comparison
 * function. No state is kept here between calls; the caller owns the vectors.
 */
#include "controls/logic/FontFilter.h"

#include <algorithm>

namespace {

// The order matters: AdjustExclusiveFilters keeps the first added type it meets here.
constexpr TFontNameFilter TypeFilters[] = {fnfDevice, fnfVector, fnfRaster, fnfTrueType};
constexpr TFontNameFilter AttributeFilters[] = {fnfPrinter, fnfSymbolFont, fnfJapanese,
                                                fnfFixedPitch, fnfLyingFont};

} // namespace

std::uint32_t FontKindWord(unsigned FontType, unsigned PitchAndFamily, unsigned Charset)
{
    // The mask holds the character set in bits 16 to 23, clear of OnPrinter in bit 31. FontType 4
    // with character set 128 gives 0x00800004.
    std::uint32_t kind = (FontType & 0xFFFFu) | ((Charset & 0xFFu) << FontKind::CharsetShift);
    if (!(PitchAndFamily & PitchFixedBitClear))
        kind |= FontKind::FixedPitch;
    // Without this a face reported with FontType 0 would have no type bit, and CollectsFontName
    // turns away a face that has no type.
    if ((PitchAndFamily & PitchVector) && FontType == 0)
        kind |= FontKind::Vector;
    return kind;
}

TFontNameFilters FontNameFiltersOf(std::uint32_t Kind, std::string_view Name)
{
    TFontNameFilters filters;
    auto include = [&](bool condition, TFontNameFilter filter) {
        if (condition)
            filters.Include(filter);
    };
    const unsigned charset = (Kind >> FontKind::CharsetShift) & 0xFFu;
    include(Kind & FontKind::Device, fnfDevice);
    include(Kind & FontKind::Vector, fnfVector);
    include(Kind & FontKind::Raster, fnfRaster);
    include(Kind & FontKind::TrueType, fnfTrueType);
    include(Kind & FontKind::OnPrinter, fnfPrinter);
    include(charset == SymbolCharset, fnfSymbolFont);
    include(charset == ShiftJisCharset, fnfJapanese);
    include(Kind & FontKind::FixedPitch, fnfFixedPitch);
    include(!Name.empty() && Name.front() == '@', fnfLyingFont);
    return filters;
}

bool CollectsFontName(bool InVisibleNames, bool InInvisibleNames, std::uint32_t Kind,
                      std::string_view Name, TFontNameFilters Collect, TFontNameFilters Exclusive)
{
    if (InVisibleNames)
        return true;
    if (InInvisibleNames)
        return false;
    TFontNameFilters has = FontNameFiltersOf(Kind, Name);
    // As a filter, fnfPrinter stands for "printer only".
    if (!(Kind & FontKind::PrinterOnly))
        has.Exclude(fnfPrinter);
    // Each attribute the face has must be wanted: a fixed-pitch symbol font needs both
    // fnfFixedPitch and fnfSymbolFont in Collect.
    for (TFontNameFilter attribute : AttributeFilters)
        if (has.Contains(attribute) && !Collect.Contains(attribute))
            return false;
    // For types one match is enough.
    if (std::none_of(std::begin(TypeFilters), std::end(TypeFilters), [&](TFontNameFilter type) {
            return has.Contains(type) && Collect.Contains(type);
        }))
        return false;
    // Exclusive works the other way round: the face must have each filter in it, so an empty set
    // turns nothing away.
    for (int i = 0; i < FontNameFilterCount; ++i) {
        const auto filter = static_cast<TFontNameFilter>(i);
        if (Exclusive.Contains(filter) && !has.Contains(filter))
            return false;
    }
    return true;
}

TFontNameFilters AdjustExclusiveFilters(TFontNameFilters Current, TFontNameFilters Next)
{
    // With Current {fnfRaster} and Next {fnfRaster, fnfTrueType}, TrueType is the added type and
    // raster is dropped. Attributes pass through untouched.
    for (TFontNameFilter added : TypeFilters) {
        if (Next.Contains(added) && !Current.Contains(added)) {
            for (TFontNameFilter type : TypeFilters)
                if (type != added)
                    Next.Exclude(type);
            break;
        }
    }
    return Next;
}

void AddEnumeratedFace(std::vector<FontEntry>& Entries, std::string_view Name, std::uint32_t Kind,
                       const FontNameCompare& Compare)
{
    if (!Entries.empty() && Compare(Entries.back().Name, Name) == 0)
        return;
    Entries.push_back(FontEntry{std::string(Name), Kind});
}

void SortFontEntries(std::vector<FontEntry>& Entries, const FontNameCompare& Compare)
{
    std::stable_sort(Entries.begin(), Entries.end(), [&](const FontEntry& a, const FontEntry& b) {
        return Compare(a.Name, b.Name) < 0;
    });
}

void MergePrinterFaces(std::vector<FontEntry>& Catalogue, const std::vector<FontEntry>& Printer,
                       const FontNameCompare& Compare)
{
    auto less = [&](const FontEntry& entry, std::string_view name) {
        return Compare(entry.Name, name) < 0;
    };
    for (const FontEntry& face : Printer) {
        // The catalogue is sorted, so the first name not below the face's is the first equal
        // one if there is any: the same answer as a search from the start, without its cost.
        const auto same = std::lower_bound(Catalogue.begin(), Catalogue.end(), face.Name, less);
        if (same != Catalogue.end() && Compare(same->Name, face.Name) == 0) {
            // PrinterOnly is not added here, so a face that came from the screen does not count as
            // fnfPrinter in CollectsFontName.
            same->Kind |= face.Kind | FontKind::OnPrinter;
            continue;
        }
        // Before the first greater name; with no equal name that is where lower_bound stopped.
        Catalogue.insert(
            same, FontEntry{face.Name, face.Kind | FontKind::OnPrinter | FontKind::PrinterOnly});
    }
}
