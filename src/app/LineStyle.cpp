#include "app/LineStyle.h"

#include "controls/ShadoLbl.h"

TLineStyle TLineStyle::Of(TShadowLabel* Label)
{
    TFont* font = Label->Font();
    return {font->Name(), font->Size(), font->Color(), Label->Highlight()->Color(),
            Label->Shadow()->Color()};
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
