/*
 * Asks for a timer's length in a modal form and gives it back in seconds. The constructor builds
 * two editable lists with their labels and two buttons; Execute fills in starting values, shows
 * the form and reads the fields once it closes. The OK button and the Enter key both end in
 * OkClick, which lets the form close with mrOk after TimerLength has accepted the fields. Execute
 * calls TimerLength again on the same texts, so the check and the result follow one rule.
 */
#include "app/TimerDialog.h"

#include "app/AlarmTexts.h"
#include "app/FormParts.h"
#include "toolkit/SysUtils.h"

#include <charconv>
#include <initializer_list>

namespace {

constexpr const char* MinuteItems[] = {"0", "1", "2", "3", "5", "10", "20", "45", "90"};
constexpr const char* SecondItems[] = {"0", "10", "15", "20", "30", "45"};

// Blanks are trimmed first, so a field of blanks counts as empty and gives 0. The whole remaining
// text must be digits: "5x", "1.5" and "+5" give none, as does a number too large for int.
std::optional<int> WholeNumber(std::string_view Text)
{
    while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t'))
        Text.remove_prefix(1);
    while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t'))
        Text.remove_suffix(1);
    if (Text.empty())
        return 0;
    int value = 0;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    // from_chars stops at the first character it cannot use and still reports success, so the end
    // is compared too; "5x" would otherwise pass as 5.
    if (error != std::errc() || end != Text.data() + Text.size() || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<int> TimerLength(std::string_view Minutes, std::string_view Seconds)
{
    const auto minutes = WholeNumber(Minutes);
    const auto seconds = WholeNumber(Seconds);
    // Each part is bounded before the sum, so the arithmetic cannot overflow: at most 1440 * 60 +
    // 86400 = 172800.
    if (!minutes || !seconds || *minutes > MaxTimerSeconds / 60 || *seconds > MaxTimerSeconds)
        return std::nullopt;
    // Seconds may exceed 59: "1" and "90" give 150. "1440" and "1" pass the bounds above but make
    // 86401, which the next test turns down.
    const int length = *minutes * 60 + *seconds;
    if (length <= 0 || length > MaxTimerSeconds)
        return std::nullopt;
    return length;
}

TfrmTimer::TfrmTimer(TComponent* AOwner) : TForm(AOwner)
{
    BeginLayout();
    SetName("frmTimer");
    SetBorderStyle(bsDialog);
    SetCaption(Utf8(AlarmText::TimerDialogTitle));
    SetPosition(poScreenCenter);
    SetColor(clBtnFace);
    Font()->SetName(Utf8(u8"ＭＳ Ｐゴシック"));
    Font()->SetHeight(-12);
    Font()->SetCharset(SHIFTJIS_CHARSET);

    // Makes one row: the label at the left, lowered by 4 to sit beside the box, and the box
    // itself. Label is a reference to the member pointer, so the call sets lblMinutes or
    // lblSeconds while the box is returned.
    const auto newBox = [this](const char* Name, int Top, std::u8string_view Caption,
                               const auto& Items, TLabel*& Label) {
        Label = NewControl<TLabel>(this, (std::string(Name) + "Label").c_str(), 12, Top + 4, 60,
                                   15);
        Label->SetCaption(Utf8(Caption));
        auto* box = NewControl<TCustomComboBox>(this, Name, 76, Top, 90, 23);
        box->SetStyle(csDropDown);
        box->Font()->Assign(Font());
        for (const char* item : Items)
            box->Items()->Add(item);
        box->SetText("0");
        // The label's words without its access key mark name the field.
        std::string name = Utf8(Caption);
        // A caption of the form "X(&M)" becomes "X"; one without the mark is used whole.
        if (const auto mark = name.find("(&"); mark != std::string::npos)
            name.erase(mark);
        box->SetAccessibleName(name);
        return box;
    };
    cbMinutes = newBox("cbMinutes", 12, AlarmText::TimerDialogMinutes, MinuteItems, lblMinutes);
    cbSeconds = newBox("cbSeconds", 42, AlarmText::TimerDialogSeconds, SecondItems, lblSeconds);

    sbtOK = NewControl<TSpeedButton>(this, "sbtOK", 12, 78, 72, 25);
    sbtOK->SetCaption(Utf8(AlarmText::TimerDialogOk));
    sbtOK->OnClick = std::bind_front(&TfrmTimer::OkClick, this);
    sbtCancel = NewControl<TSpeedButton>(this, "sbtCancel", 94, 78, 72, 25);
    sbtCancel->SetCaption(Utf8(AlarmText::TimerDialogCancel));
    sbtCancel->OnClick = [this](TObject*) { Close(); };

    int tabOrder = 0;
    // The order of this list is the order in which Tab visits the controls.
    for (TControl* control :
         std::initializer_list<TControl*>{cbMinutes, cbSeconds, sbtOK, sbtCancel}) {
        control->SetTabStop(true);
        control->SetTabOrder(tabOrder++);
    }
    SetClientWidth(178);
    SetClientHeight(115);
    EndLayout();
}

std::optional<int> TfrmTimer::Execute()
{
    // Set at each call, so a form shown a second time does not start with the texts left from the
    // first.
    cbMinutes->SetText("5");
    cbSeconds->SetText("0");
    if (ShowModal() != mrOk)
        return std::nullopt;
    return TimerLength(cbMinutes->Text(), cbSeconds->Text());
}

void TfrmTimer::OkClick(TObject*)
{
    // A length that is none is not taken: the field keeps the focus to be typed again.
    if (!TimerLength(cbMinutes->Text(), cbSeconds->Text())) {
        MessageBeep(MB_ICONWARNING);
        cbMinutes->SetFocus();
        return;
    }
    SetModalResult(mrOk);
}

void TfrmTimer::KeyDown(WORD& Key, TShiftState Shift)
{
    // The base class goes first and may change Key, which is passed by reference; the tests below
    // see what it left.
    TForm::KeyDown(Key, Shift);
    if (Key != VK_RETURN && Key != VK_ESCAPE)
        return;
    // With a button focused, Enter is left to that button; otherwise Enter on Cancel would act as
    // OK. Escape is not exempted and closes the form from there too.
    if (Key == VK_RETURN && dynamic_cast<TSpeedButton*>(FocusedControl()))
        return;
    // While a list is open, both keys are left to it. The handle is tested first, so DroppedDown
    // is not asked of a box without a window.
    for (TCustomComboBox* box : {cbMinutes, cbSeconds})
        if (box->HandleAllocated() && box->DroppedDown())
            return;
    // The choice is saved before Key is set to 0, which marks the key as handled.
    const bool ok = Key == VK_RETURN;
    Key = 0;
    if (ok)
        OkClick(this);
    else
        Close();
}
