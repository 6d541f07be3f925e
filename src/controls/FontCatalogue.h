#pragma once
// The process-wide catalogue of font faces with their kind words: built once from the screen and
// the current printer, and the drawing of one item of a list filled from it.

#include "controls/logic/FontFilter.h"
#include "toolkit/Strings.h"

#include <windows.h>

#include <cstdint>
#include <string>

class TCanvas;
class TPrinter;

using TFontName = std::string;
enum TFontIconPriority { fipTrueType, fipPrinter };

// ---- The catalogue: every face of the screen and the current printer, sorted by name, each
// with its kind word attached as the item's object.

// Builds the catalogue and loads the two icons; once, before any form. The printer pass asks the
// given printer (none: screen faces only); a printer that cannot be opened leaves the screen's
// faces alone.
void BuildFontNameList(TPrinter* Printer);
void BuildFontNameList();
void FreeFontNameList();

// The catalogue; empty before it is built.
const TStrings& AllFontNames();
// The two 16 x 16 icons drawn by exclusive-or in front of the names; null before the build.
HBITMAP TrueTypeIconBitmap();
HBITMAP DeviceTypeIconBitmap();

// The kind word of an entry of the catalogue or of a list filled from it.
std::uint32_t FontKindOf(const TStrings& List, int Index);
// Index out of range: the empty set, and false.
TFontNameFilters FontNameFiltersOf(const TStrings& List, int Index);
bool IsPrinterOnlyFont(const TStrings& List, int Index);

// Replaces Items with the catalogue's faces that pass the filter, each with its kind word.
void CollectFontNames(TStrings* Items, const TStrings* VisibleNames, const TStrings* InvisibleNames,
                      TFontNameFilters Collect, TFontNameFilters Exclusive);

// One enumeration report into a std::vector<FontEntry> given as the user value.
int CALLBACK FontEnumProc(const LOGFONTW* LogFont, const TEXTMETRICW* Metric, DWORD FontType,
                          LPARAM Entries);

// Draws one item of a font name list: icon column, the name in the list's font or its own face,
// grey when the control is disabled.
void DrawFontNameItem(TCanvas* Canvas, bool TextFontFace, TFontNameFilters Collect, bool Enabled,
                      bool IconVisible, TFontIconPriority IconPriority, const TStrings* Items,
                      int Index, RECT Rect);
