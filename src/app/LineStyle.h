#pragma once
// A clock line's style: the face, size and three colours that the settings file keeps and the
// options dialog edits, as one value.

#include "toolkit/Graphics.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

class TIniFile;
class TShadowLabel;

struct TLineStyle {
    std::string Face;
    int Size = 14;
    TColor Color = clSilver;
    TColor Highlight = clWhite;
    TColor Shadow = clGray;

    // The style's keys in a line's section of the settings file, in the order they are read and
    // written.
    static constexpr std::array<const char*, 5> Keys{"FN", "FS", "FC", "HC", "SC"};

    static TLineStyle Of(TShadowLabel* Label);
    // A key that is missing gives its default; a face that is missing or empty keeps
    // DefaultFace.
    static TLineStyle Read(const TIniFile& Ini, const char* Section, std::string_view DefaultFace);
    // Writes the keys that Wanted accepts.
    void Write(TIniFile& Ini, const char* Section,
               const std::function<bool(const char* Ident)>& Wanted) const;

    // The font as one change: the face, size and colour over the font's other attributes.
    void ApplyFont(TFont* Font) const;
    void ApplyColors(TShadowLabel* Label) const;
    // The whole font first, then face, size and each colour in turn.
    void ApplyTo(TShadowLabel* Label) const;

    bool operator==(const TLineStyle&) const = default;
};

// What the options dialog is given and gives back.
struct TClockStyles {
    TLineStyle Time;
    TLineStyle IT;
    // The time line's pattern (empty: the regional long time) and the beat's decimals (0 or 2).
    std::string Format;
    int Decimals = 0;
    // The time line's zone by its key name; empty for the system's local time.
    std::string TimeZone;

    bool operator==(const TClockStyles&) const = default;
};
