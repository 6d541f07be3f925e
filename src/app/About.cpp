/*
 * Builds the About box wholly in code and closes it again. The constructor lays out a borderless
 * 319 x 109 form at fixed pixel positions, using two helpers that give the shadowed titles and the
 * links their common look, and then changes single controls where they differ. Since there is no
 * title bar to close it with, the box ends through Close, reached from the OK button's click
 * handler or from the key handler.
 */
#include "app/About.h"

#include "app/Contact.h"
#include "app/FormParts.h"
#include "toolkit/SysUtils.h"

#include <functional>
#include <initializer_list>

// The constructor does not set this, so the code that creates the box has to store the pointer
// itself.
TfrmAbout* frmAbout = nullptr;

namespace {

// The bytes run blue, green, red from the top: 192 * 65536 + 128 * 256 + 255 = 12615935.
constexpr TColor TitlePink = 12615935; // red 255, green 128, blue 192

// A negative Height gives the character height without internal leading, as in a LOGFONT.
void SetFont(TFont* Font, const char* Name, int Height, TFontStyles Style, TColor Color,
             int Charset = ANSI_CHARSET)
{
    Font->SetName(Name);
    Font->SetHeight(Height);
    Font->SetStyle(Style);
    Font->SetColor(Color);
    Font->SetCharset(Charset);
}

} // namespace

TfrmAbout::TfrmAbout(TComponent* AOwner) : TForm(AOwner)
{
    BeginLayout();
    SetName("frmAbout");
    SetBorderStyle(bsNone);
    SetCaption("About");
    SetClientWidth(319);
    SetClientHeight(109);
    SetPosition(poScreenCenter);
    SetColor(clBtnFace);
    // The font name is Japanese, so it goes with the Shift-JIS character set and not the ANSI
    // default.
    SetFont(Font(), Utf8(u8"ＭＳ Ｐゴシック").c_str(), -12, {}, clWindowText, SHIFTJIS_CHARSET);

    Bevel1 = NewControl<TBevel>(this, "Bevel1", 0, 0, 319, 109);
    Bevel1->SetAlign(alClient);
    Bevel1->SetStyle(bsRaised);

    Bevel2 = NewControl<TBevel>(this, "Bevel2", 8, 68, 297, 5);
    Bevel2->SetShape(bsTopLine);

    Label1 = NewControl<TLabel>(this, "Label1", 80, 72, 37, 15);
    Label1->SetCaption("mailto:");
    SetFont(Label1->Font(), "Arial", -12, {}, clWindowText);

    Label2 = NewControl<TLabel>(this, "Label2", 48, 32, 131, 13);
    Label2->SetCaption("Made with C++ and Win32");
    SetFont(Label2->Font(), "Verdana", -11, {fsBold}, clTeal);

    Image1 = NewControl<TImage>(this, "Image1", 8, 12, 33, 33);
    TIcon icon;
    icon.LoadFromResourceName(GetModuleHandleW(nullptr), "MAINICON", 32);
    Image1->Picture()->SetGraphic(&icon);

    ShadowLabel3 = NewTitle("ShadowLabel3", 112, 16, 99, 18, "Version 1.6", -16);

    URLlink1 = NewLink("URLlink1", 120, 72, 117, tpMAIL, AuthorMailAddress, AuthorMailAddress);
    URLlink2 = NewLink("URLlink2", 128, 88, 110, tpURL, AuthorWebPage, "Valtorne");

    ShadowLabel1 = NewTitle("ShadowLabel1", 48, 8, 56, 29, "QIM", -24);

    SpeedButton1 = NewControl<TSpeedButton>(this, "SpeedButton1", 248, 72, 65, 25);
    SpeedButton1->SetCaption("OK");
    SpeedButton1->SetFlat(true);
    // Binds only the object; the caller of OnClick still supplies the Sender.
    SpeedButton1->OnClick = std::bind_front(&TfrmAbout::SpeedButton1Click, this);

    ShadowLabel2 =
        NewTitle("ShadowLabel2", 48, 48, 247, 14, "Copyright (C) 2026 the QIM developers", -12);
    // Replaces the pink, white and red that NewTitle has just set, so these lines must follow the
    // call.
    ShadowLabel2->SetColor(clBtnFace);
    ShadowLabel2->Font()->SetColor(clBtnShadow);
    ShadowLabel2->SetGradationColor(clBlack);
    ShadowLabel2->Highlight()->SetColor(clBtnText);
    ShadowLabel2->Shadow()->SetColor(clBtnHighlight);

    Image1->SetAccessibleName("QIM");
    // Tab visits OK, where the box opens, and the two links, where Enter opens the link.
    int tabOrder = 0;
    // The list order is the tab order: OK gets 0, the mail link 1, the web link 2, although the
    // links are created before the button.
    for (TControl* control : std::initializer_list<TControl*>{SpeedButton1, URLlink1, URLlink2}) {
        control->SetTabStop(true);
        control->SetTabOrder(tabOrder++);
    }
    EndLayout();
}

TShadowLabel* TfrmAbout::NewTitle(const char* Name, int Left, int Top, int Width, int Height,
                                  const char* Caption, int FontHeight)
{
    auto* title = NewControl<TShadowLabel>(this, Name, Left, Top, Width, Height);
    title->SetCaption(Caption);
    SetFont(title->Font(), "Verdana", FontHeight, {fsBold}, TitlePink);
    title->SetTransparent(true);
    title->SetEllipsis(elNone);
    title->SetGradation(false);
    title->SetGradateVert(false);
    title->SetTextGradation(tgNone);
    title->SetGradationColor(clSilver);
    // The offsets of -1 put the highlight one pixel up and to the left of the text.
    title->Highlight()->SetColor(clWhite);
    title->Highlight()->SetOffsetLeft(-1);
    title->Highlight()->SetOffsetTop(-1);
    title->Shadow()->SetColor(clRed);
    return title;
}

TURLLink* TfrmAbout::NewLink(const char* Name, int Left, int Top, int Width, TURLtype Type,
                             const char* Link, const char* Caption)
{
    // Link is the target and Caption the text on show; they match for the mail address but differ
    // for the web page.
    auto* link = NewControl<TURLLink>(this, Name, Left, Top, Width, 15);
    link->SetURLType(Type);
    link->SetLink(Link);
    link->SetCaption(Caption);
    link->SetEnableShowHint(false);
    SetFont(link->HintFormFont(), Utf8(u8"ＭＳ Ｐゴシック").c_str(), -12, {}, clWindowText,
            SHIFTJIS_CHARSET);
    SetFont(link->Font(), "Arial", -12, {}, clBlue);
    link->SetLinkColor(clRed);
    link->SetCursor(crHandPoint);
    return link;
}

void TfrmAbout::SpeedButton1Click(TObject*)
{
    Close();
}

void TfrmAbout::KeyDown(WORD& Key, TShiftState Shift)
{
    // The base class goes first and gets Key by reference, so a key it sets to 0 matches neither
    // test below.
    TForm::KeyDown(Key, Shift);
    // Leaves Enter untouched for a focused link, which opens on it; Escape still closes the box
    // from there.
    if (Key == VK_RETURN && dynamic_cast<TURLLink*>(FocusedControl()))
        return;
    if (Key == VK_RETURN || Key == VK_ESCAPE) {
        // Zero marks the key as handled, so it is not processed further.
        Key = 0;
        Close();
    }
}
