/*
 * Ties each setting to its place in the INI file through one constant table that both reading and
 * writing go by. A read looks up the key's row and asks the INI object for that section and name,
 * passing the row's default. Writing takes two steps: the Set methods keep encoded values in
 * memory, then UpdateFile walks the table and hands over the values whose keys are also in the
 * given set. The table, the sets and the kept values all share one index, the enumerator's number.
 */
#include "app/SettingsKeys.h"

#include "toolkit/Graphics.h"
#include "toolkit/IniFiles.h"
#include "toolkit/logic/IniValues.h"

namespace {

// Each of these four makers fills the default that its kind uses and leaves the other one at 0 or
// empty.
constexpr TSettingKey Number(TSetting Key, const char* Section, const char* Ident, int Default)
{
    return {Key, Section, Ident, TSettingKey::Integer, Default, ""};
}

// The default becomes 1 or 0 in DefaultNumber, which TSettingsRead::Bool turns back by comparing
// with 0.
constexpr TSettingKey Switch(TSetting Key, const char* Section, const char* Ident, bool Default)
{
    return {Key, Section, Ident, TSettingKey::Bool, Default ? 1 : 0, ""};
}

constexpr TSettingKey Plain(TSetting Key, const char* Section, const char* Ident,
                            const char* Default)
{
    return {Key, Section, Ident, TSettingKey::String, 0, Default};
}

// Differs from Plain only in the kind, which selects ReadText and WriteText in place of ReadString
// and WriteString.
constexpr TSettingKey Text(TSetting Key, const char* Section, const char* Ident,
                           const char* Default)
{
    return {Key, Section, Ident, TSettingKey::Text, 0, Default};
}

using enum TSetting;

constexpr TSettingKey Keys[] = {
    Number(WindowTop, "Window", "Top", 0),
    Number(WindowLeft, "Window", "Left", 0),
    // 0: a file of a version that kept no DPI.
    Number(WindowDpi, "Window", "PixelsPerInch", 0),
    Plain(WindowDpiPlace, "Window", "PixelsPerInchPlace", ""),
    Number(WindowHeight, "Window", "Height", 122),
    Number(WindowWidth, "Window", "Width", 162),
    Switch(WindowStayOn, "Window", "StayOn", true),
    Number(WindowOpacity, "Window", "Opacity", 100),
    Switch(WindowClickThrough, "Window", "ClickThrough", false),

    // An empty face is the line's own (TSettingsRead::LineStyle).
    Text(TimeFace, "Clock", "FN", ""),
    Number(TimeSize, "Clock", "FS", 14),
    Number(TimeColor, "Clock", "FC", clSilver),
    Number(TimeHighlight, "Clock", "HC", clWhite),
    Number(TimeShadow, "Clock", "SC", clGray),
    Number(TimeTop, "Clock", "Top", 10),
    Number(TimeLeft, "Clock", "Left", 16),
    // Empty: the regional long time.
    Text(TimeFormat, "Clock", "Format", ""),
    // Empty: the system's local time.
    Text(TimeZone, "Clock", "TimeZone", ""),

    Text(BeatFace, "IT", "FN", ""),
    Number(BeatSize, "IT", "FS", 14),
    Number(BeatColor, "IT", "FC", clSilver),
    Number(BeatHighlight, "IT", "HC", clWhite),
    Number(BeatShadow, "IT", "SC", clGray),
    Number(BeatTop, "IT", "Top", 36),
    Number(BeatLeft, "IT", "Left", 16),
    Switch(BeatVisible, "IT", "Visible", true),
    Number(BeatDecimals, "IT", "Decimals", 0),

    Text(Background, "BG", "FN", "QIM.BMP"),
};

// SettingKey indexes the table without a search, so a row out of place would give another key's
// section and default.
constexpr bool InTheOrderOfTheirNames()
{
    for (std::size_t i = 0; i < std::size(Keys); ++i)
        if (static_cast<std::size_t>(Keys[i].Setting) != i)
            return false;
    // Catches a row missing at the end, which the loop cannot see: without Background, 27 rows are
    // all in place, but SettingCount is 28.
    return std::size(Keys) == SettingCount;
}
static_assert(InTheOrderOfTheirNames(), "one row per key, in the order of TSetting");

std::size_t Index(TSetting Key)
{
    return static_cast<std::size_t>(Key);
}

} // namespace

const TSettingKey& SettingKey(TSetting Key)
{
    return Keys[Index(Key)];
}

// The parameter hides the table of the same name. Adding a key twice changes nothing.
void TSettingSet::Add(std::initializer_list<TSetting> Keys)
{
    for (const TSetting key : Keys)
        keys_.set(Index(key));
}

bool TSettingSet::Contains(TSetting Key) const
{
    return keys_.test(Index(Key));
}

int TSettingsRead::Integer(TSetting Key) const
{
    const TSettingKey& key = SettingKey(Key);
    return ini_.ReadInteger(key.Section, key.Ident, key.DefaultNumber);
}

bool TSettingsRead::Bool(TSetting Key) const
{
    const TSettingKey& key = SettingKey(Key);
    return ini_.ReadBool(key.Section, key.Ident, key.DefaultNumber != 0);
}

std::string TSettingsRead::Text(TSetting Key) const
{
    const TSettingKey& key = SettingKey(Key);
    // The kind decides the reader here and the writer in UpdateFile; the two must match for a
    // value to come back as it was kept.
    return key.Kind == TSettingKey::Text ? ini_.ReadText(key.Section, key.Ident, key.DefaultText)
                                         : ini_.ReadString(key.Section, key.Ident, key.DefaultText);
}

TLineStyle TSettingsRead::LineStyle(const TLineKeys& Line, std::string_view DesignFace) const
{
    TLineStyle style{Text(Line.Face), Integer(Line.Size), Integer(Line.Color),
                     Integer(Line.Highlight), Integer(Line.Shadow)};
    // Covers a missing key too, since the table's default for both faces is empty.
    if (style.Face.empty())
        style.Face = DesignFace;
    return style;
}

WindowBounds TSettingsRead::Bounds() const
{
    // Left comes before Top here, unlike in the table: the values go in by position.
    return WithinLimits({Integer(WindowLeft), Integer(WindowTop), Integer(WindowWidth),
                         Integer(WindowHeight)});
}

int TSettingsRead::Dpi(const WindowBounds& Bounds) const
{
    return KeptDpi(Integer(WindowDpi), Text(WindowDpiPlace), Bounds.Left, Bounds.Top);
}

void TSettingsWrite::SetInteger(TSetting Key, int Value)
{
    values_[Index(Key)] = EncodeIniInteger(Value);
}

void TSettingsWrite::SetBool(TSetting Key, bool Value)
{
    values_[Index(Key)] = EncodeIniBool(Value);
}

void TSettingsWrite::SetText(TSetting Key, std::string Value)
{
    // Kept as given; the kind is looked at only in UpdateFile. An empty text still counts as a
    // value and is written.
    values_[Index(Key)] = std::move(Value);
}

void TSettingsWrite::SetPlace(const WindowBounds& Bounds, int Dpi)
{
    SetInteger(WindowTop, Bounds.Top);
    SetInteger(WindowLeft, Bounds.Left);
    SetInteger(WindowDpi, Dpi);
    // Made from the same Left and Top as are kept above, so that Dpi can later tell whether the
    // DPI belongs to the bounds.
    SetText(WindowDpiPlace, DpiPlace(Bounds.Left, Bounds.Top));
    SetInteger(WindowHeight, Bounds.Height);
    SetInteger(WindowWidth, Bounds.Width);
}

void TSettingsWrite::SetLine(const TLineKeys& Line, const TLineStyle& Style, int Top, int Left)
{
    SetText(Line.Face, Style.Face);
    SetInteger(Line.Size, Style.Size);
    SetInteger(Line.Color, Style.Color);
    SetInteger(Line.Highlight, Style.Highlight);
    SetInteger(Line.Shadow, Style.Shadow);
    SetInteger(Line.Top, Top);
    SetInteger(Line.Left, Left);
}

void TSettingsWrite::UpdateFile(const std::string& FileName, const TSettingSet& Read) const
{
    TIniFile ini(FileName);
    for (const TSettingKey& key : Keys) {
        const std::optional<std::string>& value = values_[Index(key.Setting)];
        // A key needs both a value set here and a place in Read; otherwise its entry is not
        // touched.
        if (!value || !Read.Contains(key.Setting))
            continue;
        // Numbers and switches were already encoded as strings by their Set methods, so they share
        // the plain branch.
        if (key.Kind == TSettingKey::Text)
            ini.WriteText(key.Section, key.Ident, *value);
        else
            ini.WriteString(key.Section, key.Ident, *value);
    }
    ini.UpdateFile();
}
