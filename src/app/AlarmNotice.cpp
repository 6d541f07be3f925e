/*
 * Builds the notice window from its content in one pass and keeps it from taking the activation.
 * The constructor stacks labels and buttons downwards with a running offset that skips rows
 * without content, then sizes the window to the result. Activation is refused in three places that
 * complete each other: the extended window style, the answer to a mouse click and the way ShowAt
 * makes the window visible. The buttons and the close box only report through OnStop and OnSnooze;
 * closing the window is left to their handlers.
 */
#include "app/AlarmNotice.h"

#include "app/AlarmTexts.h"
#include "app/FormParts.h"
#include "toolkit/SysUtils.h"

namespace {

constexpr int NoticeWidth = 260;
constexpr int Margin = 12;
constexpr int ButtonWidth = 96;
constexpr int ButtonHeight = 25;

} // namespace

TAlarmNotice::TAlarmNotice(TComponent* AOwner, const TAlarmNoticeContent& Content)
    : TForm(AOwner)
{
    BeginLayout();
    SetName("frmAlarmNotice");
    SetBorderStyle(bsToolWindow);
    SetFormStyle(fsStayOnTop);
    SetCaption(Content.Message.empty()
                   ? Content.Time
                   : FillText(AlarmText::NoticeTitle, {Content.Time, Content.Message}));
    SetColor(clBtnFace);
    Font()->SetName(Utf8(u8"ＭＳ Ｐゴシック"));
    Font()->SetHeight(-12);
    Font()->SetCharset(SHIFTJIS_CHARSET);

    // With a message and a missed time the offset runs 12, 46, 82, 116, 120 and the client height
    // becomes 157; with neither it runs 12, 46, 50 and the height is 87.
    int top = Margin;
    lblTime = NewControl<TLabel>(this, "lblTime", Margin, top, NoticeWidth - 2 * Margin, 30);
    lblTime->SetAutoSize(false);
    lblTime->SetCaption(Content.Time);
    lblTime->SetShowAccelChar(false);
    lblTime->Font()->SetHeight(-24);
    lblTime->Font()->SetStyle({fsBold});
    top += 34;

    lblMessage = NewControl<TLabel>(this, "lblMessage", Margin, top, NoticeWidth - 2 * Margin, 32);
    lblMessage->SetAutoSize(false);
    lblMessage->SetWordWrap(true);
    // The message is free text: an ampersand in it shows as it is instead of marking an access
    // key.
    lblMessage->SetShowAccelChar(false);
    lblMessage->SetCaption(Content.Message);
    lblMessage->SetVisible(!Content.Message.empty());
    if (!Content.Message.empty())
        top += 36;

    lblMissed = NewControl<TLabel>(this, "lblMissed", Margin, top, NoticeWidth - 2 * Margin, 30);
    lblMissed->SetAutoSize(false);
    lblMissed->SetWordWrap(true);
    lblMissed->SetShowAccelChar(false);
    lblMissed->SetCaption(FillText(AlarmText::NoticeMissed, {Content.MissedAt.value_or("")}));
    lblMissed->Font()->SetColor(clMaroon);
    lblMissed->SetVisible(Content.MissedAt.has_value());
    if (Content.MissedAt)
        top += 34;

    top += 4;
    sbtStop = NewControl<TSpeedButton>(this, "sbtStop", NoticeWidth - Margin - ButtonWidth, top,
                                       ButtonWidth, ButtonHeight);
    sbtStop->SetCaption(Utf8(AlarmText::NoticeStop));
    // OnStop is looked up at the click, so it can be assigned after construction.
    sbtStop->OnClick = [this](TObject*) {
        if (OnStop)
            OnStop(this);
    };
    sbtSnooze =
        NewControl<TSpeedButton>(this, "sbtSnooze", NoticeWidth - Margin - 2 * ButtonWidth - 8,
                                 top, ButtonWidth, ButtonHeight);
    sbtSnooze->SetCaption(Utf8(AlarmText::NoticeSnooze));
    sbtSnooze->SetVisible(Content.Snooze);
    sbtSnooze->OnClick = [this](TObject*) {
        if (OnSnooze)
            OnSnooze(this);
    };
    SetClientWidth(NoticeWidth);
    SetClientHeight(top + ButtonHeight + Margin);
    EndLayout();
}

void TAlarmNotice::CreateParams(TCreateParams& Params)
{
    TForm::CreateParams(Params);
    // Never the active window: a click on it, or its showing, leaves the focus where it was.
    Params.ExStyle |= WS_EX_NOACTIVATE;
}

void TAlarmNotice::ShowAt(POINT TopLeft)
{
    HWND window = Handle();
    // Placed before it is shown, so that it first appears where it belongs.
    SetWindowPos(window, HWND_TOPMOST, TopLeft.x, TopLeft.y, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE);
    // Past the form's own showing, which activates.
    TWinControl::SetVisible(true);
    ShowWindow(window, SW_SHOWNOACTIVATE);
}

LRESULT TAlarmNotice::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    switch (Msg) {
    case WM_MOUSEACTIVATE:
        // Refuses the activation only; the click itself still reaches the buttons.
        return MA_NOACTIVATE;
    case WM_CLOSE:
        if (OnStop)
            OnStop(this);
        // The base class does not see the message, so the window stays until the OnStop handler
        // closes it.
        return 0;
    }
    return TForm::WndProc(Msg, WParam, LParam);
}
