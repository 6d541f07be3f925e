/*
 * Builds and runs a modal dialog that edits the look of two clock lines, the time format, the time
 * zone and the decimals of the internet time. A static table describes the two line sections, and
 * one set of methods builds, seeds and edits both through its member pointers. Execute copies the
 * given styles into the controls, shows the dialog and builds a new set from the controls after
 * OK. Between those steps the preview labels hold each line's font and colours. A timer and the
 * boxes' change handlers both run ShowSamples, which redraws the sample rows from what is
 * currently chosen.
 */
#include "app/Option.h"

#include "toolkit/SysUtils.h"

#include <functional>
#include <iterator>
#include <initializer_list>
#include <optional>
#include <string>

TfrmOption* frmOption = nullptr;

namespace {

// These bounds limit only the spin steps. Seed shows a stored size outside them as it is, and
// SizeStep then lets it move only back towards the range: from 100, up is refused and down gives
// 99.
constexpr int MinimumSize = 8;
constexpr int MaximumSize = 72;

// The format box's first item stands for the regional long time format.
constexpr const char8_t* RegionalFormat = u8"地域の設定";
// The zone box's first item: the system's own local time.
constexpr const char8_t* LocalTime = u8"ローカル時刻";
// These texts are offered as they stand, and the chosen one is itself the pattern, so an entry can
// be added here without touching other code.
constexpr const char* Patterns[] = {
    "H:mm:ss",
    "H:mm",
    "tt h:mm",
    "M/d (ddd) H:mm",
    "yyyy/MM/dd H:mm:ss",
    "yyyy/MM/dd (ddd) H:mm:ss",
    "dddd H:mm",
};
// The decimals box's items, in the order of their decimals 0 and 2.
constexpr const char* DecimalsItems[] = {"@000", "@000.00"};

// A control of a section: its name and the form's member that holds it.
template <class T>
struct Part {
    const char* Name;
    // A pointer to member rather than a control, because the table is built before a form exists;
    // it is resolved with this->* on the form in use.
    T* TfrmOption::*Member;
};

// Owner and Parent are separate because a preview label is owned by the form but sits inside its
// section's panel, and its place counts from that panel.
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

} // namespace

// Places are from the section's top; the two sections differ only in their titles, names and
// previews.
struct TfrmOption::Section {
    // The line of the clock's styles that this section edits; Execute reads it when seeding and
    // writes it when collecting.
    TLineStyle TClockStyles::*Style;
    // Added to the vertical place of the section's controls: the face box at 8 stands at 8 in the
    // first section and at 144 in the second.
    int Top;
    // The section's title as read aloud: its controls' names begin with it.
    const char8_t* Title;
    Part<TFontNameComboBox> Face;
    Part<TPanel> Panel;
    Part<TShadowLabel> Preview;
    // Counted from the panel's left edge, not the form's.
    int PreviewLeft;
    int PreviewWidth;
    const char* Sample;
    Part<TLabel> SizeTitle;
    Part<TLabel> Size;
    Part<TSpinButton> Spin;
    Part<TSpeedButton> HighlightButton;
    Part<TLabel> ColorTitle;
    Part<TSpeedButton> ColorButton;
    Part<TSpeedButton> ShadowButton;
};

// Handlers made in NewSection keep references to these entries, so they must outlive the form. The
// order matters too: the constructor takes entry 0 for the format and zone rows and entry 1 for
// the decimals row.
const TfrmOption::Section TfrmOption::Sections[2] = {
    {&TClockStyles::Time,
     0,
     u8"時計",
     {"fncbTime", &TfrmOption::fncbTime},
     {"Panel1", &TfrmOption::Panel1},
     {"shlTimeS", &TfrmOption::shlTimeS},
     4,
     40,
     "12:34:56",
     {"Label3", &TfrmOption::Label3},
     {"lblTimeS", &TfrmOption::lblTimeS},
     {"spbTime", &TfrmOption::spbTime},
     {"sbtTHC", &TfrmOption::sbtTHC},
     {"Label5", &TfrmOption::Label5},
     {"sbtTC", &TfrmOption::sbtTC},
     {"sbtTSC", &TfrmOption::sbtTSC}},
    {&TClockStyles::IT,
     136,
     u8"インターネットタイム",
     {"fncbIT", &TfrmOption::fncbIT},
     {"Panel2", &TfrmOption::Panel2},
     {"shlITS", &TfrmOption::shlITS},
     5,
     26,
     "@789",
     {"Label4", &TfrmOption::Label4},
     {"lblITS", &TfrmOption::lblITS},
     {"spbIT", &TfrmOption::spbIT},
     {"sbtITHC", &TfrmOption::sbtITHC},
     {"Label6", &TfrmOption::Label6},
     {"sbtITC", &TfrmOption::sbtITC},
     {"sbtITSC", &TfrmOption::sbtITSC}},
};

TfrmOption::TfrmOption(TComponent* AOwner) : TForm(AOwner)
{
    BeginLayout();
    SetName("frmOption");
    SetBorderStyle(bsDialog);
    SetCaption(Utf8(u8"表示設定"));
    SetClientWidth(449);
    SetClientHeight(299);
    SetPosition(poScreenCenter);
    SetColor(clBtnFace);
    Font()->SetName(Utf8(u8"ＭＳ Ｐゴシック"));
    Font()->SetHeight(-12);
    Font()->SetCharset(SHIFTJIS_CHARSET);
    Font()->SetColor(clWindowText);
    Font()->SetStyle({});

    Bevel3 = NewControl<TBevel>(this, this, "Bevel3", 0, 0, 249, 129);
    Bevel3->SetAccessibleName(Utf8(Sections[0].Title));
    Label1 = NewLabel("Label1", 56, 16, 26, u8"時計");
    NewSection(Sections[0]);

    Bevel4 = NewControl<TBevel>(this, this, "Bevel4", 0, 136, 249, 129);
    Bevel4->SetAccessibleName(Utf8(Sections[1].Title));
    Label2 = NewLabel("Label2", 8, 144, 76, u8"インターネット");
    Label7 = NewLabel("Label7", 48, 160, 34, u8"タイム");
    NewSection(Sections[1]);

    // The rows stand beside the sections, so that every other control keeps its place.
    Bevel5 = NewControl<TBevel>(this, this, "Bevel5", 256, 0, 193, 129);
    Bevel5->SetAccessibleName(Utf8(Sections[0].Title));
    Label8 = NewLabel("Label8", 264, 16, 26, u8"書式");
    cbFormat = NewControl<TCustomComboBox>(this, this, "cbFormat", 296, 8, 145, 23);
    // The text can be typed as well as picked, so FormatPattern reads the text rather than an
    // index, and sbtOKClick has to check it.
    cbFormat->SetStyle(csDropDown);
    cbFormat->Font()->Assign(Font());
    // Seven patterns and the regional item make 8 rows, so the list opens without scrolling.
    cbFormat->SetDropDownCount(static_cast<int>(std::size(Patterns)) + 1);
    cbFormat->Items()->Add(Utf8(RegionalFormat));
    for (const char* pattern : Patterns)
        cbFormat->Items()->Add(pattern);
    cbFormat->SetAccessibleName(Utf8(Sections[0].Title) + " " + Utf8(u8"書式"));
    cbFormat->OnChange = [this](TObject*) { ShowSamples(); };
    Label10 = NewLabel("Label10", 264, 40, 76, u8"タイムゾーン");
    cbZone = NewControl<TCustomComboBox>(this, this, "cbZone", 264, 56, 177, 23);
    cbZone->Font()->Assign(Font());
    cbZone->SetDropDownCount(16);
    cbZone->SetAccessibleName(Utf8(Sections[0].Title) + " " + Utf8(u8"タイムゾーン"));
    cbZone->OnChange = [this](TObject*) { ShowSamples(); };
    lblFormatS = NewControl<TLabel>(this, this, "lblFormatS", 264, 84, 177, 40);
    lblFormatS->Font()->Assign(Font());
    lblFormatS->SetAutoSize(false);
    lblFormatS->SetWordWrap(true);

    Bevel6 = NewControl<TBevel>(this, this, "Bevel6", 256, 136, 193, 129);
    Bevel6->SetAccessibleName(Utf8(Sections[1].Title));
    Label9 = NewLabel("Label9", 264, 152, 26, u8"小数");
    cbDecimals = NewControl<TCustomComboBox>(this, this, "cbDecimals", 296, 144, 145, 23);
    cbDecimals->Font()->Assign(Font());
    for (const char* item : DecimalsItems)
        cbDecimals->Items()->Add(item);
    // Index 0 means no decimals and index 1 means two; Execute and ShowSamples both rely on this
    // order.
    cbDecimals->SetItemIndex(0);
    cbDecimals->SetAccessibleName(Utf8(Sections[1].Title) + " " + Utf8(u8"小数"));
    cbDecimals->OnChange = [this](TObject*) { ShowSamples(); };
    lblDecimalsS = NewControl<TLabel>(this, this, "lblDecimalsS", 264, 176, 177, 12);
    lblDecimalsS->Font()->Assign(Font());
    lblDecimalsS->SetAutoSize(false);

    // The samples follow the present moment while the dialog is shown.
    Timer1 = new TTimer(this);
    Timer1->SetName("Timer1");
    // Execute switches it on only while the dialog is shown.
    Timer1->SetEnabled(false);
    // In milliseconds: four refreshes a second keep a sample with seconds at most about a quarter
    // of a second behind.
    Timer1->SetInterval(250);
    Timer1->SetOnTimer([this](TObject*) { ShowSamples(); });

    sbtOK =
        NewButton("sbtOK", 96, 272, 65, 25, u8"OK", std::bind_front(&TfrmOption::sbtOKClick, this));
    sbtCancel = NewButton("sbtCancel", 176, 272, 65, 25, u8"キャンセル",
                          std::bind_front(&TfrmOption::sbtCancelClick, this));

    ColorDialog = new TColorDialog(this);
    ColorDialog->SetName("ColorDialog");

    // Tab visits the controls in reading order: each line's face, size and colours, then the
    // buttons; each section's row follows it.
    int tabOrder = 0;
    // The list copies the member pointers, so it must come after both sections and the buttons are
    // created. The 17 controls get the orders 0 to 16.
    for (TControl* control : std::initializer_list<TControl*>{
             Panel1, Panel2, fncbTime, spbTime, sbtTHC, sbtTC, sbtTSC, cbFormat, cbZone, fncbIT,
             spbIT, sbtITHC, sbtITC, sbtITSC, cbDecimals, sbtOK, sbtCancel})
        control->SetTabOrder(tabOrder++);
    for (TSpeedButton* button : {sbtTHC, sbtTC, sbtTSC, sbtITHC, sbtITC, sbtITSC, sbtOK, sbtCancel})
        button->SetTabStop(true);
    cbFormat->SetTabStop(true);
    cbZone->SetTabStop(true);
    cbDecimals->SetTabStop(true);
    // Needed by the ShowSamples call below; Execute reads it again, so a change in the regional
    // settings shows at the next opening.
    locale_ = TLocaleTimeText::User();
    cbFormat->SetText(Utf8(RegionalFormat));
    // The zones are listed when the dialog is first shown, not at the program's start.
    ShowSamples();
    EndLayout();
}

// Creates one section's controls and stores each in the form member its table entry names. Line
// must be an entry of Sections: the handlers refer to it long after this call returns.
void TfrmOption::NewSection(const Section& Line)
{
    const int top = Line.Top;

    auto* faces = NewControl<TFontNameComboBox>(this, this, Line.Face.Name, 88, top + 8, 153, 25);
    faces->Font()->Assign(Font());
    faces->SetItemHeight(19);
    faces->SetTextFontFace(true);
    faces->SetValue(Utf8(u8"ＭＳ Ｐゴシック"));
    faces->SetTabStop(true);
    faces->OnChange = [this, &Line](TObject*) { FaceChange(Line); };
    faces->SetAccessibleName(Utf8(Line.Title));
    this->*Line.Face.Member = faces;

    auto* panel = NewControl<TPanel>(this, this, Line.Panel.Name, 8, top + 40, 121, 81);
    panel->SetBevelOuter(bvLowered);
    panel->SetCaption("");
    panel->SetAccessibleName(Utf8(Line.Title));
    this->*Line.Panel.Member = panel;

    // More than a sample: its font and colours are the edited state, which SizeStep, FaceChange
    // and PickColor change and Execute reads back.
    auto* preview = NewControl<TShadowLabel>(this, panel, Line.Preview.Name, Line.PreviewLeft, 4,
                                             Line.PreviewWidth, 12);
    preview->SetCaption(Line.Sample);
    preview->Font()->SetName(Utf8(u8"ＭＳ Ｐゴシック"));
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
    this->*Line.Preview.Member = preview;

    this->*Line.SizeTitle.Member = NewLabel(Line.SizeTitle.Name, 136, top + 40, 37, u8"サイズ");
    auto* size = NewControl<TLabel>(this, this, Line.Size.Name, 192, top + 40, 25, 12);
    size->Font()->Assign(Font());
    size->SetAutoSize(false);
    size->SetAlignment(taRightJustify);
    size->SetLayout(tlCenter);
    // Stands until the first showing puts the size there.
    size->SetCaption(Line.Size.Name);
    this->*Line.Size.Member = size;

    auto* spin = NewControl<TSpinButton>(this, this, Line.Spin.Name, 224, top + 40, 17, 25);
    spin->OnUpClick = [this, &Line](TObject*) { SizeStep(Line, +1); };
    spin->OnDownClick = [this, &Line](TObject*) { SizeStep(Line, -1); };
    spin->SetAccessibleName(Utf8(Line.Title));
    this->*Line.Spin.Member = spin;

    // The colour buttons stand in a staircase: highlight, text, shadow.
    // Named by what they set, which their short captions leave to the layout.
    const auto colorButton = [&](const Part<TSpeedButton>& Button, int Left, int Top,
                                 const char8_t* Caption, const char8_t* Sets,
                                 TColor TLineStyle::*Target) {
        // Target is captured by value because it is a parameter of this lambda and gone by the
        // time of a click, whereas Line refers to the lasting table entry.
        TSpeedButton* button =
            NewButton(Button.Name, Left, top + Top, 73, 17, Caption,
                      [this, &Line, Target](TObject*) { PickColor(Line, Target); });
        button->SetAccessibleName(Utf8(Line.Title) + " " + Utf8(Sets));
        this->*Button.Member = button;
    };
    // Each step goes 8 to the right and 16 down. In the second section the tops are 208, 224 and
    // 240; at a height of 17, neighbouring buttons share one row of pixels.
    colorButton(Line.HighlightButton, 152, 72, u8"明るいところ", u8"ハイライト色",
                &TLineStyle::Highlight);
    this->*Line.ColorTitle.Member = NewLabel(Line.ColorTitle.Name, 136, top + 88, 13, u8"色");
    colorButton(Line.ColorButton, 160, 88, u8"字", u8"文字色", &TLineStyle::Color);
    colorButton(Line.ShadowButton, 168, 104, u8"暗いところ", u8"影の色", &TLineStyle::Shadow);
}

TLabel* TfrmOption::NewLabel(const char* Name, int Left, int Top, int Width, const char8_t* Caption)
{
    auto* label = NewControl<TLabel>(this, this, Name, Left, Top, Width, 12);
    label->Font()->Assign(Font());
    // Set after the copy, which would otherwise replace the bold style with the form's.
    label->Font()->SetStyle({fsBold});
    label->SetCaption(Utf8(Caption));
    return label;
}

TSpeedButton* TfrmOption::NewButton(const char* Name, int Left, int Top, int Width, int Height,
                                    const char8_t* Caption, TNotifyEvent Handler)
{
    auto* button = NewControl<TSpeedButton>(this, this, Name, Left, Top, Width, Height);
    button->SetCaption(Utf8(Caption));
    button->SetFlat(true);
    button->OnClick = std::move(Handler);
    return button;
}

// Returns the edited styles after OK and nothing after any other ending; the caller's Styles are
// not changed. The result starts from a default TClockStyles, so a member added there must be both
// seeded and collected here to survive an edit.
std::optional<TClockStyles> TfrmOption::Execute(const TClockStyles& Styles)
{
    for (const Section& line : Sections)
        Seed(line, Styles.*line.Style);
    locale_ = TLocaleTimeText::User();
    cbFormat->SetText(Styles.Format.empty() ? Utf8(RegionalFormat) : Styles.Format);
    // Only 0 and 2 can be shown, so any other stored value appears as 0 and comes back as 0 after
    // OK.
    cbDecimals->SetItemIndex(Styles.Decimals == 2 ? 1 : 0);
    // Must precede ShowSamples, which reads the zone list, the selection and the sample clock that
    // this call renews.
    SeedZones(Styles.TimeZone);
    ShowSamples();
    // Ties the timer to a scope, so it is stopped also when ShowModal throws.
    struct SamplesFollowNow {
        TTimer* timer;
        explicit SamplesFollowNow(TTimer* t) : timer(t) { timer->SetEnabled(true); }
        ~SamplesFollowNow() { timer->SetEnabled(false); }
    };
    TModalResult result = mrNone;
    {
        const SamplesFollowNow samples(Timer1);
        result = ShowModal();
    }
    if (result != mrOk)
        return std::nullopt;
    TClockStyles edited;
    // Reads each line back from its preview, the one place where the face, size and colour edits
    // come together.
    for (const Section& line : Sections)
        edited.*line.Style = TLineStyle::Of(this->*line.Preview.Member);
    edited.Format = FormatPattern();
    edited.Decimals = cbDecimals->ItemIndex() == 1 ? 2 : 0;
    edited.TimeZone = ZoneKey();
    return edited;
}

// Fills the zone box and selects Key. Item 0 is local time and the system's zones follow, so a
// match at zones_[1] selects item 2. A key the system lacks gets an item of its own at 1, which
// moves the zones down by one; ZoneKey undoes both shifts.
void TfrmOption::SeedZones(const std::string& Key)
{
    zones_ = SystemTimeZones();
    // The rules are read afresh with the list.
    sampleClock_ = TZoneClock();
    TStrings* items = cbZone->Items();
    items->Clear();
    items->Add(Utf8(LocalTime));
    // Left over from an earlier showing, it would make ZoneKey count an item that is no longer in
    // the list.
    missingZone_.clear();
    int index = 0;
    for (size_t i = 0; i < zones_.size(); ++i) {
        items->Add(zones_[i].Display);
        if (zones_[i].Key == Key)
            index = static_cast<int>(i) + 1;
    }
    // An empty key means local time and rightly stays at index 0; only a named zone that was not
    // found comes in here.
    if (!Key.empty() && index == 0) {
        missingZone_ = Key;
        // The key itself is shown, since there is no entry to give a display name.
        items->Insert(1, Key);
        index = 1;
    }
    cbZone->SetItemIndex(index);
}

// The reverse of SeedZones. Item 3 is zones_[2] in a plain list, but zones_[1] when a missing zone
// occupies item 1.
std::string TfrmOption::ZoneKey()
{
    const int index = cbZone->ItemIndex();
    const int missing = missingZone_.empty() ? 0 : 1;
    // Covers both the local time item and no selection, as in the constructor's ShowSamples call,
    // when the box is still unfilled.
    if (index <= 0)
        return {};
    if (missing && index == 1)
        return missingZone_;
    const size_t zone = static_cast<size_t>(index - 1 - missing);
    return zone < zones_.size() ? zones_[zone].Key : std::string();
}

// An empty result stands for the regional format, the same convention that the Format member uses
// in Execute.
std::string TfrmOption::FormatPattern() const
{
    const std::string text = cbFormat->Text();
    return text == Utf8(RegionalFormat) ? std::string() : text;
}

// Shows the present moment as the current choices would print it. Zone and pattern are read from
// the controls on every call, so the timer and the change handlers need to pass nothing.
void TfrmOption::ShowSamples()
{
    const std::string key = ZoneKey();
    sampleClock_.SetZone(key, zones_);
    const TClockReading now = sampleClock_.Read();
    // Without a dated reading the labels keep their last text.
    if (!now.Dated)
        return;
    const std::string pattern = FormatPattern();
    // A pattern error takes precedence over the missing zone message below, as the row has room
    // for one text. The empty regional pattern is not checked.
    std::string error = pattern.empty() ? std::string() : PatternError(pattern);
    if (error.empty() && !key.empty() && key == missingZone_)
        error = Utf8(u8"タイムゾーン「") + key +
                Utf8(u8"」はこのコンピューターにありません。ローカル時刻を表示します。");
    lblFormatS->Font()->SetColor(error.empty() ? clWindowText : clRed);
    lblFormatS->SetCaption(error.empty() ? locale_.TimeLine(pattern, now.Local) : error);
    // Takes the universal time, so the chosen zone does not affect this row.
    lblDecimalsS->SetCaption(InternetTimeLine(now.Universal, cbDecimals->ItemIndex() == 1 ? 2 : 0));
}

// Puts one line's style into its controls. The font comes first, because the face the list settles
// on may then replace the name in it.
void TfrmOption::Seed(const Section& Line, const TLineStyle& Style)
{
    TShadowLabel* preview = this->*Line.Preview.Member;
    TFontNameComboBox* faces = this->*Line.Face.Member;
    Style.ApplyFont(preview->Font());
    // A face the list lacks (not installed, removed since, edited into the file) would select the
    // first face listed, and an untouched OK would put that on the line: it stands at the top of
    // the list instead, as the line's face, until another is picked.
    TStrings* items = faces->Items();
    // Kept per box, so that each section removes only the face it added itself. The first use
    // creates an empty entry, which means nothing was added.
    std::string& unlisted = unlistedFaces_[faces];
    // Removes the face added at an earlier showing, after checking that it still stands at the
    // top, so repeated openings do not pile up items.
    if (!unlisted.empty() && items->Count() > 0 && items->Strings(0) == unlisted)
        items->Delete(0);
    unlisted.clear();
    // An empty list gets no insertion, since the face would then become its only choice.
    if (!Style.Face.empty() && items->Count() > 0 && items->IndexOf(Style.Face) < 0) {
        items->Insert(0, Style.Face);
        unlisted = Style.Face;
    }
    faces->SetValue(Style.Face);
    // The preview shows what the list shows, also when that selection did not move and raised no
    // change.
    if (const std::string listed = faces->Value(); !listed.empty())
        preview->Font()->SetName(listed);
    (this->*Line.Size.Member)->SetCaption(std::to_string(Style.Size));
    Style.ApplyColors(preview);
}

void TfrmOption::FaceChange(const Section& Line)
{
    (this->*Line.Preview.Member)->Font()->SetName((this->*Line.Face.Member)->Value());
}

// Moves the size by one step. The limit is tested before the step and only in its direction: at 71
// up gives 72, and at 72 up does nothing while down still works.
void TfrmOption::SizeStep(const Section& Line, int Change)
{
    TFont* font = (this->*Line.Preview.Member)->Font();
    const int size = font->Size();
    const bool atLimit = Change < 0 ? size <= MinimumSize : size >= MaximumSize;
    if (atLimit)
        return;
    font->SetSize(size + Change);
    (this->*Line.Size.Member)->SetCaption(std::to_string(font->Size()));
}

// Target picks which of the line's colours to edit. The whole style is taken from the preview, one
// colour is replaced and all are applied again, so the others return unchanged.
void TfrmOption::PickColor(const Section& Line, TColor TLineStyle::*Target)
{
    TShadowLabel* preview = this->*Line.Preview.Member;
    TLineStyle style = TLineStyle::Of(preview);
    ColorDialog->SetColor(style.*Target);
    ColorDialog->Execute();
    // A cancelled dialog leaves its colour as given, so the target keeps its value.
    style.*Target = ColorDialog->Color();
    style.ApplyColors(preview);
}

void TfrmOption::sbtOKClick(TObject*)
{
    // A pattern that cannot be used is not taken: the row says why, and the clock keeps its own.
    if (const std::string pattern = FormatPattern();
        !pattern.empty() && !PatternError(pattern).empty()) {
        // Shows the reason at once instead of at the next timer tick.
        ShowSamples();
        MessageBeep(MB_ICONWARNING);
        cbFormat->SetFocus();
        // With no modal result set, the dialog stays open for the pattern to be corrected.
        return;
    }
    SetModalResult(mrOk);
}

void TfrmOption::sbtCancelClick(TObject*)
{
    // Leaves without mrOk, so Execute returns nothing and the edits are dropped.
    Close();
}

// Makes Enter act as OK and Escape as Cancel wherever the focus is, except where the focused
// control needs the key itself.
void TfrmOption::KeyDown(WORD& Key, TShiftState Shift)
{
    // Runs first and takes Key by reference, so a key it clears is not acted on here.
    TForm::KeyDown(Key, Shift);
    if (Key != VK_RETURN && Key != VK_ESCAPE)
        return;
    // A focused button takes Enter itself.
    if (Key == VK_RETURN && dynamic_cast<TSpeedButton*>(FocusedControl()))
        return;
    // While a list is open, Enter and Escape belong to that list and must not end the dialog.
    // HandleAllocated is asked first, so a box without a window is not queried.
    for (TCustomComboBox* box :
         std::initializer_list<TCustomComboBox*>{fncbTime, fncbIT, cbFormat, cbZone, cbDecimals})
        if (box->HandleAllocated() && box->DroppedDown())
            return;
    const bool ok = Key == VK_RETURN;
    // Zero marks the key as used; which key it was must therefore be noted beforehand.
    Key = 0;
    if (ok)
        sbtOKClick(this);
    else
        sbtCancelClick(this);
}
