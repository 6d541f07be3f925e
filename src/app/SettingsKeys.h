#pragma once
// The settings file's keys in one table, shared by the settings read at start, the write at
// closing and the picture read ahead: each key's section, name, the way its value is kept and the
// value that a file without it gives are named there once, and the table's order is the order in
// which closing writes the keys.

#include "app/LineStyle.h"
#include "app/logic/WindowPlace.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

class TIniFile;

// Every key, in the table's order.
enum class TSetting {
    // [Window]
    WindowTop,
    WindowLeft,
    WindowDpi,
    WindowDpiPlace,
    WindowHeight,
    WindowWidth,
    WindowStayOn,
    WindowOpacity,
    WindowClickThrough,
    // [Clock]: the time line
    TimeFace,
    TimeSize,
    TimeColor,
    TimeHighlight,
    TimeShadow,
    TimeTop,
    TimeLeft,
    TimeFormat,
    TimeZone,
    // [IT]: the Internet Time line
    BeatFace,
    BeatSize,
    BeatColor,
    BeatHighlight,
    BeatShadow,
    BeatTop,
    BeatLeft,
    BeatVisible,
    BeatDecimals,
    // [BG]: the background picture
    Background,
};
inline constexpr std::size_t SettingCount = static_cast<std::size_t>(TSetting::Background) + 1;

struct TSettingKey {
    // How the value is kept: a number, a switch ("1" or "0"), text as it is, or text that the
    // file's encoding may not hold (TIniFile::ReadText).
    enum TKind { Integer, Bool, String, Text };

    TSetting Setting;
    const char* Section;
    const char* Ident;
    TKind Kind;
    // What a file without the key gives.
    int DefaultNumber;       // a number or a switch
    const char* DefaultText; // text
};

const TSettingKey& SettingKey(TSetting Key);

// A clock line's keys: its style, then its place in the window.
struct TLineKeys {
    TSetting Face, Size, Color, Highlight, Shadow, Top, Left;
};
inline constexpr TLineKeys TimeLineKeys{TSetting::TimeFace,      TSetting::TimeSize,
                                        TSetting::TimeColor,     TSetting::TimeHighlight,
                                        TSetting::TimeShadow,    TSetting::TimeTop,
                                        TSetting::TimeLeft};
inline constexpr TLineKeys BeatLineKeys{TSetting::BeatFace,      TSetting::BeatSize,
                                        TSetting::BeatColor,     TSetting::BeatHighlight,
                                        TSetting::BeatShadow,    TSetting::BeatTop,
                                        TSetting::BeatLeft};

class TSettingSet {
public:
    void Add(std::initializer_list<TSetting> Keys);
    bool Contains(TSetting Key) const;

private:
    std::bitset<SettingCount> keys_;
};

// The settings as the file holds them: each key's value, or its default where the file has none.
class TSettingsRead {
public:
    explicit TSettingsRead(const TIniFile& Ini) : ini_(Ini) {}

    int Integer(TSetting Key) const;
    bool Bool(TSetting Key) const;
    std::string Text(TSetting Key) const;

    // A face that is missing or empty keeps DesignFace, the line's own.
    TLineStyle LineStyle(const TLineKeys& Line, std::string_view DesignFace) const;
    // The window's bounds. A number edited by hand may be anything: bounds far beyond every screen
    // are held where their edges can still be worked out (WithinLimits).
    WindowBounds Bounds() const;
    // The DPI kept beside these bounds while it belongs to them (KeptDpi), else 0.
    int Dpi(const WindowBounds& Bounds) const;

private:
    const TIniFile& ini_;
};

// What closing writes: the clock's value of each key. Only the keys read at start go into the file,
// in the table's order; the file keeps its other keys as they are.
class TSettingsWrite {
public:
    void SetInteger(TSetting Key, int Value);
    void SetBool(TSetting Key, bool Value);
    void SetText(TSetting Key, std::string Value);
    // The bounds with the DPI they are kept at, and the place that DPI belongs to (DpiPlace).
    void SetPlace(const WindowBounds& Bounds, int Dpi);
    void SetLine(const TLineKeys& Line, const TLineStyle& Style, int Top, int Left);

    // Raises an Exception naming the file when it cannot be written (TIniFile::UpdateFile).
    void UpdateFile(const std::string& FileName, const TSettingSet& Read) const;

private:
    // As the file keeps them.
    std::array<std::optional<std::string>, SettingCount> values_;
};
