#pragma once
// A clock line's style: the face, size and three colours that the settings file keeps and the
// options dialog edits, as one value.

#include "toolkit/Graphics.h"

#include <string>

class TShadowLabel;

struct TLineStyle {
    // A new clock's style is that of a settings file without it (SettingsKeys).
    std::string Face;
    int Size = 0;
    TColor Color = clBlack;
    TColor Highlight = clBlack;
    TColor Shadow = clBlack;

    static TLineStyle Of(TShadowLabel* Label);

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
