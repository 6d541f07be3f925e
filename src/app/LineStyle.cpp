#include "app/LineStyle.h"

#include "controls/ShadoLbl.h"
#include "toolkit/IniFiles.h"

TLineStyle TLineStyle::Of(TShadowLabel* Label)
{
    TFont* font = Label->Font();
    return {font->Name(), font->Size(), font->Color(), Label->Highlight()->Color(),
            Label->Shadow()->Color()};
}

TLineStyle TLineStyle::Read(const TIniFile& Ini, const char* Section, std::string_view DefaultFace)
{
    TLineStyle style;
    style.Face = Ini.ReadText(Section, "FN", "");
    if (style.Face.empty())
        style.Face = DefaultFace;
    style.Size = Ini.ReadInteger(Section, "FS", style.Size);
    style.Color = Ini.ReadInteger(Section, "FC", style.Color);
    style.Highlight = Ini.ReadInteger(Section, "HC", style.Highlight);
    style.Shadow = Ini.ReadInteger(Section, "SC", style.Shadow);
    return style;
}

void TLineStyle::Write(TIniFile& Ini, const char* Section,
                       const std::function<bool(const char* Ident)>& Wanted) const
{
    if (Wanted("FN"))
        Ini.WriteText(Section, "FN", Face);
    const std::pair<const char*, int> numbers[] = {
        {"FS", Size}, {"FC", Color}, {"HC", Highlight}, {"SC", Shadow}};
    for (const auto& [ident, value] : numbers)
        if (Wanted(ident))
            Ini.WriteInteger(Section, ident, value);
}

void TLineStyle::ApplyFont(TFont* Font) const
{
    TFont font;
    font.Assign(Font);
    font.SetName(Face);
    font.SetSize(Size);
    font.SetColor(Color);
    Font->Assign(&font);
}

void TLineStyle::ApplyColors(TShadowLabel* Label) const
{
    Label->Font()->SetColor(Color);
    Label->Highlight()->SetColor(Highlight);
    Label->Shadow()->SetColor(Shadow);
}

void TLineStyle::ApplyTo(TShadowLabel* Label) const
{
    ApplyFont(Label->Font());
    // After the whole font these sets find their values in place and change nothing; they stay
    // so that the line is given its style in the same steps as ever.
    Label->Font()->SetName(Face);
    Label->Font()->SetSize(Size);
    ApplyColors(Label);
}
