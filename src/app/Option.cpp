#include "app/Option.h"

#include "app/Main.h"
#include "toolkit/SysUtils.h"

#include <functional>
#include <string>

TfrmOption* frmOption = nullptr;

namespace {

constexpr int MinimumSize = 8;
constexpr int MaximumSize = 72;

// The left column of each section: the face box, size and colour controls stand right of it.
constexpr int SizeLabelLeft = 192;
constexpr int SpinLeft = 224;

template <class T>
T* NewControl(TComponent* Owner, TWinControl* Parent, const char* Name, int Left, int Top,
              int Width, int Height)
{
    auto* control = new T(Owner);
    control->SetName(Name);
    control->SetParent(Parent);
    control->SetBounds(Left, Top, Width, Height);
    return control;
}

// Copies a preview's font and colours to a clock line. The face, size and colour are set once
// more after the whole font, so that the line reacts to each of them.
void ApplyLine(TShadowLabel* Preview, TShadowLabel* Line)
{
    Line->Font()->Assign(Preview->Font());
    Line->Font()->SetName(Preview->Font()->Name());
    Line->Font()->SetSize(Preview->Font()->Size());
    Line->Font()->SetColor(Preview->Font()->Color());
    Line->Highlight()->SetColor(Preview->Highlight()->Color());
    Line->Shadow()->SetColor(Preview->Shadow()->Color());
}

} // namespace

TfrmOption::TfrmOption(TComponent* AOwner) : TForm(AOwner)
{
    BeginLayout();
    SetName("frmOption");
    SetBorderStyle(bsDialog);
    SetCaption(Ansi(u8"表示設定"));
    SetClientWidth(249);
    SetClientHeight(299);
    SetPosition(poScreenCenter);
    SetColor(clBtnFace);
    Font()->SetName(Ansi(u8"ＭＳ Ｐゴシック"));
    Font()->SetHeight(-12);
    Font()->SetCharset(SHIFTJIS_CHARSET);
    Font()->SetColor(clWindowText);
    Font()->SetStyle({});

    // The time section.
    Bevel3 = NewControl<TBevel>(this, this, "Bevel3", 0, 0, 249, 129);
    Label1 = NewLabel("Label1", 56, 16, 26, u8"時計");
    fncbTime = NewFaceBox("fncbTime", 8, &TfrmOption::fncbTimeChange);
    Panel1 = NewPreviewPanel("Panel1", 40);
    shlTimeS = NewPreview(Panel1, "shlTimeS", 4, 40, "12:34:56");
    Label3 = NewLabel("Label3", 136, 40, 37, u8"サイズ");
    lblTimeS = NewSizeLabel("lblTimeS", 40, "lblTimeS");
    spbTime = NewSpin("spbTime", 40, &TfrmOption::spbTimeUpClick, &TfrmOption::spbTimeDownClick);
    sbtTHC = NewButton("sbtTHC", 152, 72, 73, 17, u8"明るいところ", &TfrmOption::sbtTHCClick);
    Label5 = NewLabel("Label5", 136, 88, 13, u8"色");
    sbtTC = NewButton("sbtTC", 160, 88, 73, 17, u8"字", &TfrmOption::sbtTCClick);
    sbtTSC = NewButton("sbtTSC", 168, 104, 73, 17, u8"暗いところ", &TfrmOption::sbtTSCClick);

    // The Internet Time section.
    Bevel4 = NewControl<TBevel>(this, this, "Bevel4", 0, 136, 249, 129);
    Label2 = NewLabel("Label2", 8, 144, 76, u8"インターネット");
    Label7 = NewLabel("Label7", 48, 160, 34, u8"タイム");
    fncbIT = NewFaceBox("fncbIT", 144, &TfrmOption::fncbITChange);
    Panel2 = NewPreviewPanel("Panel2", 176);
    shlITS = NewPreview(Panel2, "shlITS", 5, 26, "@789");
    Label4 = NewLabel("Label4", 136, 176, 37, u8"サイズ");
    lblITS = NewSizeLabel("lblITS", 176, "lblITS");
    spbIT = NewSpin("spbIT", 176, &TfrmOption::spbITUpClick, &TfrmOption::spbITDownClick);
    sbtITHC = NewButton("sbtITHC", 152, 208, 73, 17, u8"明るいところ", &TfrmOption::sbtITHCClick);
    Label6 = NewLabel("Label6", 136, 224, 13, u8"色");
    sbtITC = NewButton("sbtITC", 160, 224, 73, 17, u8"字", &TfrmOption::sbtITCClick);
    sbtITSC = NewButton("sbtITSC", 168, 240, 73, 17, u8"暗いところ", &TfrmOption::sbtITSCClick);

    sbtOK = NewButton("sbtOK", 96, 272, 65, 25, u8"OK", &TfrmOption::sbtOKClick);
    sbtCancel =
        NewButton("sbtCancel", 176, 272, 65, 25, u8"キャンセル", &TfrmOption::sbtCancelClick);

    ColorDialog = new TColorDialog(this);
    ColorDialog->SetName("ColorDialog");

    Panel1->SetTabOrder(0);
    Panel2->SetTabOrder(1);
    fncbTime->SetTabOrder(2);
    fncbIT->SetTabOrder(3);
    spbTime->SetTabOrder(4);
    spbIT->SetTabOrder(5);
    EndLayout();
}

TLabel* TfrmOption::NewLabel(const char* Name, int Left, int Top, int Width, const char8_t* Caption)
{
    auto* label = NewControl<TLabel>(this, this, Name, Left, Top, Width, 12);
    label->Font()->Assign(Font());
    label->Font()->SetStyle({fsBold});
    label->SetCaption(Ansi(Caption));
    return label;
}

TFontNameComboBox* TfrmOption::NewFaceBox(const char* Name, int Top,
                                          void (TfrmOption::*Handler)(TObject*))
{
    auto* box = NewControl<TFontNameComboBox>(this, this, Name, 88, Top, 153, 25);
    box->Font()->Assign(Font());
    box->SetItemHeight(19);
    box->SetTextFontFace(true);
    box->SetValue(Ansi(u8"ＭＳ Ｐゴシック"));
    box->SetTabStop(true);
    box->OnChange = std::bind_front(Handler, this);
    return box;
}

TPanel* TfrmOption::NewPreviewPanel(const char* Name, int Top)
{
    auto* panel = NewControl<TPanel>(this, this, Name, 8, Top, 121, 81);
    panel->SetBevelOuter(bvLowered);
    panel->SetCaption("");
    return panel;
}

TShadowLabel* TfrmOption::NewPreview(TPanel* Panel, const char* Name, int Left, int Width,
                                     const char* Caption)
{
    auto* preview = NewControl<TShadowLabel>(this, Panel, Name, Left, 4, Width, 12);
    preview->SetCaption(Caption);
    preview->Font()->SetName(Ansi(u8"ＭＳ Ｐゴシック"));
    preview->Font()->SetHeight(-12);
    preview->Font()->SetCharset(DEFAULT_CHARSET);
    preview->Font()->SetColor(clWindowText);
    preview->Font()->SetStyle({});
    preview->SetTransparent(true);
    preview->SetEllipsis(elNone);
    preview->SetGradation(false);
    preview->SetGradateVert(false);
    preview->SetGradationColor(clBlack);
    preview->SetTextGradation(tgNone);
    preview->Highlight()->SetColor(clWhite);
    preview->Highlight()->SetOffsetLeft(-1);
    preview->Highlight()->SetOffsetTop(-1);
    return preview;
}

TLabel* TfrmOption::NewSizeLabel(const char* Name, int Top, const char* Caption)
{
    auto* label = NewControl<TLabel>(this, this, Name, SizeLabelLeft, Top, 25, 12);
    label->Font()->Assign(Font());
    label->SetAutoSize(false);
    label->SetAlignment(taRightJustify);
    label->SetLayout(tlCenter);
    label->SetCaption(Caption);
    return label;
}

TSpinButton* TfrmOption::NewSpin(const char* Name, int Top, void (TfrmOption::*Up)(TObject*),
                                 void (TfrmOption::*Down)(TObject*))
{
    auto* spin = NewControl<TSpinButton>(this, this, Name, SpinLeft, Top, 17, 25);
    spin->OnUpClick = std::bind_front(Up, this);
    spin->OnDownClick = std::bind_front(Down, this);
    return spin;
}

TSpeedButton* TfrmOption::NewButton(const char* Name, int Left, int Top, int Width, int Height,
                                    const char8_t* Caption, void (TfrmOption::*Handler)(TObject*))
{
    auto* button = NewControl<TSpeedButton>(this, this, Name, Left, Top, Width, Height);
    button->SetCaption(Ansi(Caption));
    button->SetFlat(true);
    button->OnClick = std::bind_front(Handler, this);
    return button;
}

void TfrmOption::fncbTimeChange(TObject*)
{
    shlTimeS->Font()->SetName(fncbTime->Value());
}

void TfrmOption::fncbITChange(TObject*)
{
    shlITS->Font()->SetName(fncbIT->Value());
}

void TfrmOption::SizeStep(TShadowLabel* Preview, TLabel* SizeLabel, int Change)
{
    const int size = Preview->Font()->Size();
    const bool atLimit = Change < 0 ? size <= MinimumSize : size >= MaximumSize;
    if (atLimit)
        return;
    Preview->Font()->SetSize(size + Change);
    SizeLabel->SetCaption(std::to_string(Preview->Font()->Size()));
}

void TfrmOption::spbTimeDownClick(TObject*)
{
    SizeStep(shlTimeS, lblTimeS, -1);
}

void TfrmOption::spbTimeUpClick(TObject*)
{
    SizeStep(shlTimeS, lblTimeS, +1);
}

void TfrmOption::spbITDownClick(TObject*)
{
    SizeStep(shlITS, lblITS, -1);
}

void TfrmOption::spbITUpClick(TObject*)
{
    SizeStep(shlITS, lblITS, +1);
}

TColor TfrmOption::PickColor(TColor Target)
{
    ColorDialog->SetColor(Target);
    ColorDialog->Execute();
    // A cancelled dialog leaves its colour as given, so the target keeps its value.
    return ColorDialog->Color();
}

void TfrmOption::sbtTCClick(TObject*)
{
    shlTimeS->Font()->SetColor(PickColor(shlTimeS->Font()->Color()));
}

void TfrmOption::sbtTHCClick(TObject*)
{
    shlTimeS->Highlight()->SetColor(PickColor(shlTimeS->Highlight()->Color()));
}

void TfrmOption::sbtTSCClick(TObject*)
{
    shlTimeS->Shadow()->SetColor(PickColor(shlTimeS->Shadow()->Color()));
}

void TfrmOption::sbtITCClick(TObject*)
{
    shlITS->Font()->SetColor(PickColor(shlITS->Font()->Color()));
}

void TfrmOption::sbtITHCClick(TObject*)
{
    shlITS->Highlight()->SetColor(PickColor(shlITS->Highlight()->Color()));
}

void TfrmOption::sbtITSCClick(TObject*)
{
    shlITS->Shadow()->SetColor(PickColor(shlITS->Shadow()->Color()));
}

void TfrmOption::sbtOKClick(TObject*)
{
    if (frmMain) {
        ApplyLine(shlTimeS, frmMain->shlTime);
        ApplyLine(shlITS, frmMain->shlIT);
    }
    Close();
}

void TfrmOption::sbtCancelClick(TObject*)
{
    Close();
}

void TfrmOption::KeyDown(WORD& Key, TShiftState Shift)
{
    TForm::KeyDown(Key, Shift);
    if (Key != VK_RETURN && Key != VK_ESCAPE)
        return;
    for (TFontNameComboBox* box : {fncbTime, fncbIT})
        if (box->HandleAllocated() && box->DroppedDown())
            return;
    const bool ok = Key == VK_RETURN;
    Key = 0;
    if (ok)
        sbtOKClick(this);
    else
        sbtCancelClick(this);
}
