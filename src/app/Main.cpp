#include "app/Main.h"

#include "app/About.h"
#include "app/AlarmTexts.h"
#include "app/Alarms.h"
#include "app/LineStyle.h"
#include "app/Option.h"
#include "app/SettingsKeys.h"
#include "app/StartAtLogon.h"
#include "app/StartupTrace.h"
#include "app/logic/NextTick.h"
#include "app/logic/WindowPlace.h"
#include "toolkit/IniFiles.h"
#include "toolkit/SysUtils.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

TfrmMain* frmMain = nullptr;
std::string SettingsFileName;
std::string BackgroundFileName;
int ImageWidth = 0;
int ImageHeight = 0;

namespace {

constexpr int MinimumTrackSize = 32;

// The date in the user's long date format, as the system's own clock shows it.
std::string LongDate(const SYSTEMTIME& Local)
{
    wchar_t date[80];
    const int length =
        GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &Local, nullptr, date, std::size(date));
    return length > 0 ? Utf8(std::wstring_view(date, static_cast<size_t>(length - 1))) : "";
}

} // namespace

TfrmMain::TfrmMain(TComponent* AOwner) : TForm(AOwner)
{
    StartupMark("frmMain constructor");
    BeginLayout();
    // First: the window's messages are handed to it from the start.
    Alarms1 = new TAlarms(this);
    SetName("frmMain");
    SetBorderStyle(bsNone);
    SetCaption("QIM");
    SetColor(clBtnFace);
    SetFormStyle(fsStayOnTop);
    SetBounds(635, 288, 164, 124);
    SetVisible(true);
    OnCreate = std::bind_front(&TfrmMain::FormCreate, this);
    OnClose = std::bind_front(&TfrmMain::FormClose, this);

    PopupMenu1 = new TPopupMenu(this);
    TMenuItem* root = PopupMenu1->Items();
    pomBGC = NewMenuItem(root, u8"背景変更(&B)", &TfrmMain::pomBGCClick);
    pomOption = NewMenuItem(root, u8"表示設定(&O)", &TfrmMain::pomOptionClick);
    Alarms1->RunModal = [this](const std::function<void()>& Dialog) { RunModal(Dialog); };
    pomAlarm = NewMenuItem(root, AlarmText::AlarmMenu);
    pomAlarm->OnClick = [this](TObject*) { Alarms1->EditAlarms(); };
    pomTimer = NewMenuItem(root, AlarmText::TimerMenu);
    Alarms1->AddTimerItems(pomTimer);
    pomWindow = NewMenuItem(root, u8"ウィンドウ(&W)");
    pomGSA = NewMenuItem(pomWindow, u8"画像サイズに合わせる", &TfrmMain::pomGSAClick);
    pom75 = NewMenuItem(pomWindow, u8"縦横を75%にする", &TfrmMain::pom75Click);
    pomHalf = NewMenuItem(pomWindow, u8"縦横を50%にする", &TfrmMain::pomHalfClick);
    N2 = NewMenuItem(pomWindow, u8"-");
    pomStayOn = NewMenuItem(pomWindow, u8"常に手前に表示(&S)", &TfrmMain::pomStayOnClick);
    pomStayOn->SetChecked(true);
    pomStartup = NewMenuItem(pomWindow, u8"Windows の起動時に開始(&L)", &TfrmMain::pomStartupClick);
    pomOpacity = NewMenuItem(pomWindow, u8"不透明度(&T)");
    for (size_t i = 0; i < OpacityLevels.size(); ++i) {
        pomOpacityLevels[i] = NewMenuItem(pomOpacity, u8"", &TfrmMain::pomOpacityClick);
        pomOpacityLevels[i]->SetCaption(std::to_string(OpacityLevels[i]) + "%");
        pomOpacityLevels[i]->SetRadioItem(true);
    }
    pomOpacityLevels[0]->SetChecked(true);
    pomClickThrough =
        NewMenuItem(pomWindow, u8"クリックを透過(&C)", &TfrmMain::pomClickThroughClick);
    pomVisible = NewMenuItem(pomWindow, u8"非表示(&V)", &TfrmMain::pomVisibleClick);
    N3 = NewMenuItem(root, u8"-");
    pomHelp2 = NewMenuItem(root, u8"ヘルプ！(&H)");
    pomHelp = NewMenuItem(pomHelp2, u8"ヘルプ(&H)", &TfrmMain::pomHelpClick);
    pomAbout = NewMenuItem(pomHelp2, u8"バージョン情報(&A)", &TfrmMain::pomAboutClick);
    N1 = NewMenuItem(pomHelp2, u8"-");
    pomCFind = NewMenuItem(pomHelp2, u8"時計位置リセット(&F)", &TfrmMain::pomCFindClick);
    pomWFind = NewMenuItem(pomHelp2, u8"ウィンドウ位置リセット(&W)", &TfrmMain::pomWFindClick);
    pomExit = NewMenuItem(root, u8"終了(&X)", &TfrmMain::pomExitClick);
    PopupMenu1->OnPopup = std::bind_front(&TfrmMain::PopupMenu1Popup, this);
    SetPopupMenu(PopupMenu1);

    Image1 = new TImage(this);
    Image1->SetName("Image1");
    Image1->SetParent(this);
    Image1->SetAlign(alClient);
    Image1->SetStretch(true);
    Image1->SetPopupMenu(PopupMenu1);
    Image1->OnDblClick = std::bind_front(&TfrmMain::pomVisibleClick, this);
    Image1->OnMouseDown = std::bind_front(&TfrmMain::shlTimeMouseDown, this);
    Image1->OnMouseMove = std::bind_front(&TfrmMain::Image1MouseMove, this);
    Image1->OnMouseUp = std::bind_front(&TfrmMain::shlTimeMouseUp, this);

    shlTime = NewClockLine("shlTime", 16, 16, 75);
    shlIT = NewClockLine("shlIT", 16, 48, 48);

    Timer1 = new TTimer(this);
    Timer1->SetName("Timer1");
    Timer1->SetInterval(500);
    Timer1->SetOnTimer([this](TObject* Sender) {
        if (ticking_->TickDue())
            Timer1Timer(Sender);
    });

    OpenPictureDialog1 = new TOpenPictureDialog(this);
    OpenPictureDialog1->SetName("OpenPictureDialog1");
    // The filter lists the installed decoders' formats: made when the dialog first opens.

    TrayIcon1 = new TTrayIcon(this);
    TrayIcon1->ReadState();
    TrayIcon1->SetName("TrayIcon1");
    TrayIcon1->Icon()->LoadFromResourceName(GetModuleHandleW(nullptr), "MAINICON", 16);
    TrayIcon1->SetTipHelp("QIM");
    TrayIcon1->SetRBPopupMenu(PopupMenu1);
    // A restarted shell that refuses the icon leaves nothing to take the clicks back with; one
    // that shows it gives the way back, and clicks pass again as the setting says.
    TrayIcon1->OnShellRestarted = [this](TObject*) { UpdateClickThrough(); };
    TrayIcon1->SetVisible(true);
    TrayIcon1->OnDblClick = std::bind_front(&TfrmMain::TrayIcon1DblClick, this);
    TrayIcon1->OnMouseMove = std::bind_front(&TfrmMain::TrayIcon1MouseMove, this);
    TrayIcon1->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
        Alarms1->StopSound();
    };

    ticking_ = new TClockTicking(this, this, Timer1);
    ticking_->OnSeen = [this](TObject*) { Timer1Timer(this); };
    ticking_->OnSessionConnect = [this](TObject*) { placement_->DisplaysChanged(); };

    placement_ = new TClockPlacement(this);
    // On another monitor, the clock may have left a full-screen window or come under one.
    placement_->OnPlaced = [this](TObject*) { ticking_->CoverMayHaveChanged(); };
    StartupMark("frmMain components");
    EndLayout();
}

TShadowLabel* TfrmMain::NewClockLine(const char* Caption, int Left, int Top, int Width)
{
    auto* line = new TShadowLabel(this);
    line->SetName(Caption);
    line->SetParent(this);
    line->SetBounds(Left, Top, Width, 23);
    line->SetCaption(Caption);
    line->Font()->SetName("Verdana");
    line->Font()->SetColor(clSilver);
    line->Font()->SetHeight(-19);
    line->Font()->SetCharset(DEFAULT_CHARSET);
    line->SetTransparent(true);
    line->SetGradationColor(clBlack);
    line->Highlight()->SetColor(clWhite);
    line->Highlight()->SetOffsetLeft(-1);
    line->Highlight()->SetOffsetTop(-1);
    line->Shadow()->SetColor(clGray);
    line->OnMouseDown = std::bind_front(&TfrmMain::shlTimeMouseDown, this);
    line->OnMouseMove = std::bind_front(&TfrmMain::shlTimeMouseMove, this);
    line->OnMouseUp = std::bind_front(&TfrmMain::shlTimeMouseUp, this);
    return line;
}

TMenuItem* TfrmMain::NewMenuItem(TMenuItem* Parent, std::u8string_view Caption,
                                 void (TfrmMain::*Handler)(TObject*))
{
    auto* item = new TMenuItem(this);
    item->SetCaption(Utf8(Caption));
    if (Handler)
        item->OnClick = std::bind_front(Handler, this);
    Parent->Add(item);
    return item;
}

void TfrmMain::CreateParams(TCreateParams& Params)
{
    TForm::CreateParams(Params);
    Params.Style |= WS_THICKFRAME;
}

LRESULT TfrmMain::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    switch (Msg) {
    case WM_GETMINMAXINFO: {
        const LRESULT result = TForm::WndProc(Msg, WParam, LParam);
        auto* info = reinterpret_cast<MINMAXINFO*>(LParam);
        info->ptMinTrackSize = POINT{ScaleValue(MinimumTrackSize), ScaleValue(MinimumTrackSize)};
        return result;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Where the press was on the screen, in pixels: the pointer may have moved on since.
        pressPoint_ = POINT{static_cast<short>(LOWORD(LParam)), static_cast<short>(HIWORD(LParam))};
        ::ClientToScreen(Handle(), &pressPoint_);
        Alarms1->StopSound();
        break;
    case WM_CAPTURECHANGED:
        // Another window took the mouse: no button release will come to end the drag.
        if (reinterpret_cast<HWND>(LParam) != Handle())
            Dragging = false;
        break;
    case WM_SETTINGCHANGE:
        // The user may have changed the regional time format, or the work area.
        locale_ = TLocaleTimeText::User();
        if (WParam == SPI_SETWORKAREA)
            placement_->DisplaysChanged();
        break;
    case WM_DISPLAYCHANGE:
        placement_->DisplaysChanged();
        break;
    case WM_DPICHANGED: {
        // A drag onto another monitor, or the clock placing itself, chooses its DPI; otherwise
        // the monitor's scale changed, or the system moved the clock off a monitor that went.
        const LRESULT result = TForm::WndProc(Msg, WParam, LParam);
        if (!Dragging)
            placement_->DpiChanged();
        return result;
    }
    case WM_EXITSIZEMOVE:
        // The user sized the window by its frame.
        placement_->Choose();
        break;
    case WM_TIMECHANGE:
        // The clock was set or the time zone changed: the lines, the aim and the zone's rules of
        // the year are out of date.
        zoneClock_.TimeChanged();
        Timer1Timer(this);
        Alarms1->TimeChanged();
        break;
    case WM_POWERBROADCAST:
        // After sleep the timer's aim lies in the past, and the displays may be others.
        if (WParam == PBT_APMRESUMEAUTOMATIC || WParam == PBT_APMRESUMESUSPEND) {
            Timer1Timer(this);
            placement_->DisplaysChanged();
            Alarms1->Resumed();
        }
        break;
    case WM_ENDSESSION:
        if (WParam)
            EndSession();
        return 0;
    case WM_KEYDOWN:
        if (MoveByKey(WParam))
            return 0;
        break;
    }
    return TForm::WndProc(Msg, WParam, LParam);
}

void TfrmMain::FormCreate(TObject*)
{
    HWND application = Application->Handle();
    SetWindowLongW(application, GWL_EXSTYLE,
                   GetWindowLongW(application, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
    StartupMark("FormCreate: no taskbar button");
    locale_ = TLocaleTimeText::User();
    StartupMark("FormCreate: time format");
    ReadSettings();
    StartupMark("FormCreate: settings");
    // A pattern written into the file by hand shows whole, as one put on the clock with "OK": a
    // line that the regional time fits counts as fitting before it.
    const std::string pattern = std::exchange(timePattern_, std::string());
    Timer1Timer(this);
    const std::array<bool, 2> fitted{LineFits(shlTime), LineFits(shlIT)};
    SetTimePattern(pattern);
    Timer1Timer(this);
    GrowToShowLines(fitted);
    // Started where nobody sees it (a locked or disconnected session): it waits for the session.
    ticking_->Update(true);
    StartupMark("FormCreate: first tick");
}

void TfrmMain::FormClose(TObject*, TCloseAction&)
{
    if (settingsUnread_ && !settingsWritten_) {
        // The defaults the clock ran with are not the user's settings and are not written over
        // them; no later close could write anything else, so this one goes on.
        settingsWritten_ = true;
        Application->HandleException(std::make_exception_ptr(
            Exception(FormatMessageText(Utf8(u8"%s に書き込めません"), SettingsFileName))));
        return;
    }
    WriteSettings();
}

void TfrmMain::ReadSettings()
{
    SettingsFileName = ChangeFileExt(ModuleFileName(), ".INI");
    const TIniFile ini(SettingsFileName);
    settingsUnread_ = ini.ReadFailed();
    const TSettingsRead settings(ini);
    // Each key counts as read once its value is applied: an error part-way leaves the rest to the
    // file, and closing writes back only what was read.
    const auto readInteger = [&](TSetting Key, const std::function<void(int)>& Apply) {
        Apply(settings.Integer(Key));
        readKeys_.Add({Key});
    };

    // The stay-on-top state comes first: changing it makes the window again.
    pomStayOn->SetChecked(!settings.Bool(TSetting::WindowStayOn));
    // A notification area that refuses the icon must not cost the rest of the settings, which
    // closing writes back. A refusal is shown once; the icon comes with "TaskbarCreated".
    const bool trayRefused = TrayIcon1->Visible() && !TrayIcon1->Registered();
    try {
        pomStayOnClick(this);
    } catch (const ENotifyIconError&) {
        if (!trayRefused)
            Application->HandleException(std::current_exception());
    }
    readKeys_.Add({TSetting::WindowStayOn});
    StartupMark("settings: stay on top, tray icon");
    const WindowBounds read = settings.Bounds();
    readKeys_.Add(
        {TSetting::WindowTop, TSetting::WindowLeft, TSetting::WindowHeight, TSetting::WindowWidth});
    // The place is found again on the monitor it was taken on, and laid out at that one's DPI.
    placement_->PlaceAtStart(read, settings.Dpi(read));
    readKeys_.Add({TSetting::WindowDpi, TSetting::WindowDpiPlace});
    readInteger(TSetting::WindowOpacity, [this](int Value) { SetOpacity(Value); });
    pomClickThrough->SetChecked(settings.Bool(TSetting::WindowClickThrough));
    UpdateClickThrough();
    readKeys_.Add({TSetting::WindowClickThrough});
    StartupMark("settings: window bounds");

    auto readLine = [&](const TLineKeys& Keys, TShadowLabel* line) {
        settings.LineStyle(Keys, line->Font()->Name()).ApplyTo(line);
        readKeys_.Add({Keys.Face, Keys.Size, Keys.Color, Keys.Highlight, Keys.Shadow});
        readInteger(Keys.Top, [line](int Value) { line->SetTop(Value); });
        readInteger(Keys.Left, [line](int Value) { line->SetLeft(Value); });
    };
    readLine(TimeLineKeys, shlTime);
    // A pattern that is none shows the regional time and is kept as it was written.
    timePattern_ = settings.Text(TSetting::TimeFormat);
    readKeys_.Add({TSetting::TimeFormat});
    SetTimeZone(settings.Text(TSetting::TimeZone));
    readKeys_.Add({TSetting::TimeZone});
    Alarms1->Read(ini);
    readLine(BeatLineKeys, shlIT);
    shlIT->SetVisible(settings.Bool(TSetting::BeatVisible));
    readKeys_.Add({TSetting::BeatVisible});
    readInteger(TSetting::BeatDecimals, [this](int Value) { SetBeatDecimals(Value); });
    StartupMark("settings: clock lines");

    BackgroundFileName = settings.Text(TSetting::Background);
    readKeys_.Add({TSetting::Background});
    if (FileExists(PictureFileName(BackgroundFileName))) {
        try {
            ImageLoad();
        } catch (const std::exception&) {
            // A picture that cannot be loaded leaves the window without one, and without a size.
            ImageWidth = ImageHeight = 0;
        }
    }
}

void TfrmMain::WriteSettings()
{
    if (settingsWritten_ || settingsUnread_)
        return;
    TSettingsWrite settings;
    // The place the user chose, not one that a change of the displays pushed the clock to.
    int chosenDpi = 0;
    const WindowBounds chosen = placement_->Kept(chosenDpi);
    settings.SetPlace(chosen, chosenDpi);
    settings.SetBool(TSetting::WindowStayOn, pomStayOn->Checked());
    settings.SetInteger(TSetting::WindowOpacity, opacity_);
    settings.SetBool(TSetting::WindowClickThrough, pomClickThrough->Checked());
    settings.SetLine(TimeLineKeys, TLineStyle::Of(shlTime), shlTime->Top(), shlTime->Left());
    settings.SetText(TSetting::TimeFormat, timePattern_);
    settings.SetText(TSetting::TimeZone, TimeZoneKey());
    settings.SetLine(BeatLineKeys, TLineStyle::Of(shlIT), shlIT->Top(), shlIT->Left());
    settings.SetBool(TSetting::BeatVisible, shlIT->Visible());
    settings.SetInteger(TSetting::BeatDecimals, beatDecimals_);
    // The file is code page 932: a picture in a folder it cannot name is kept by its short name,
    // or where there is none, exactly beside it.
    settings.SetText(TSetting::Background, Cp932SafePath(BackgroundFileName));
    settings.UpdateFile(SettingsFileName, readKeys_);
    settingsWritten_ = true;
}

void TfrmMain::EndSession()
{
    // Ending the session closes no window, so the settings are written here, as closing writes
    // them. Nothing may hold the end up: a write that fails is not shown.
    try {
        WriteSettings();
    } catch (...) {
    }
    Application->Terminate();
}

void TfrmMain::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    const RECT before = BoundsRect();
    TForm::SetBounds(ALeft, ATop, AWidth, AHeight);
    // The constructor's bounds come before the placement.
    if (placement_)
        placement_->BoundsSet(before);
}

void TfrmMain::Timer1Timer(TObject*)
{
    // One reading of the clock for both lines and for the next tick, which comes just after the
    // next moment at which a shown line changes.
    const TClockReading now = zoneClock_.Read();
    const ShownLines shown{TimeLineShowsSeconds(timePattern_), shlIT->Visible(), beatDecimals_};
    const FILETIME& instant = now.Instant;
    Timer1->Aim(DelayToNextChange(
        (static_cast<std::uint64_t>(instant.dwHighDateTime) << 32) | instant.dwLowDateTime, shown));
    if (now.Dated)
        ShowTime(now.Universal, now.Local);
}

void TfrmMain::ShowTime(const SYSTEMTIME& Universal, const SYSTEMTIME& Local)
{
    const std::string shown = AccessibleValue();
    shlTime->SetCaption(TimeLineText(Local));
    shlIT->SetCaption(InternetTimeLine(Universal, beatDecimals_));
    // A screen reader is told of the new time while the clock has the focus, at most once a
    // second, so that it is not flooded.
    constexpr ULONGLONG NotifyInterval = 1000;
    if (Focused() && AccessibleValue() != shown &&
        GetTickCount64() - valueNotified_ >= NotifyInterval) {
        valueNotified_ = GetTickCount64();
        NotifyValueChange();
    }
}

std::string TfrmMain::AccessibleValue() const
{
    std::string value;
    for (const TShadowLabel* line : {shlTime, shlIT}) {
        if (!line || !line->Visible())
            continue;
        if (!value.empty())
            value += '\n';
        value += line->Caption();
    }
    return value;
}

bool TfrmMain::MoveByKey(WPARAM Key)
{
    POINT step{};
    switch (Key) {
    case VK_LEFT:
        step.x = -1;
        break;
    case VK_RIGHT:
        step.x = 1;
        break;
    case VK_UP:
        step.y = -1;
        break;
    case VK_DOWN:
        step.y = 1;
        break;
    default:
        return false;
    }
    const int distance = GetKeyState(VK_CONTROL) < 0 ? 10 : 1;
    // In pixels, as a drag moves it; a clock moved wholly off the screens comes back, as at start.
    RECT bounds{};
    GetWindowRect(Handle(), &bounds);
    SetWindowPos(Handle(), nullptr, bounds.left + step.x * distance, bounds.top + step.y * distance,
                 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    placement_->KeyMoved();
    return true;
}

std::string TfrmMain::TimeLineText(const SYSTEMTIME& Local) const
{
    return locale_.TimeLine(timePattern_, Local);
}

std::string TfrmMain::TrayTip(const TClockReading& Now) const
{
    // The way back from click-through comes before the lines, which the tip's length may cut.
    std::string tip = "QIM\n";
    if (ClickThrough())
        tip += Utf8(u8"クリック透過中 (このアイコンのメニューで解除)\n");
    tip += LongDate(Now.Local) + '\n' + TimeLineText(Now.Local);
    if (shlIT->Visible())
        tip += '\n' + InternetTimeLine(Now.Universal, beatDecimals_);
    return tip + Alarms1->TimerTip();
}

void TfrmMain::TrayIcon1MouseMove(TObject*, TShiftState, int, int)
{
    // Read when the pointer comes, not kept by the tick: right also while the clock is hidden.
    const TClockReading now = zoneClock_.Read();
    if (!now.Dated)
        return;
    try {
        TrayIcon1->SetTipHelp(TrayTip(now));
    } catch (const ENotifyIconError&) {
        // A busy shell that timed out keeps the tip it had; the next second's is sent anew.
    }
}

void TfrmMain::shlTimeMouseDown(TObject* Sender, TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbLeft)
        return;
    Dragging = true;
    DragStart = pressPoint_;
    if (Sender == Image1)
        GetWindowRect(Handle(), &dragStartRect_);
    else
        dragStartRect_ = static_cast<TControl*>(Sender)->ScaledBoundsRect();
}

POINT TfrmMain::DragTravel() const
{
    POINT pointer{};
    GetCursorPos(&pointer);
    return {pointer.x - DragStart.x, pointer.y - DragStart.y};
}

void TfrmMain::Image1MouseMove(TObject*, TShiftState, int, int)
{
    if (!Dragging)
        return;
    // Placed in pixels: every pixel is reachable, and the layout bounds follow from the window.
    const POINT travel = DragTravel();
    SetWindowPos(Handle(), nullptr, dragStartRect_.left + travel.x, dragStartRect_.top + travel.y,
                 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    placement_->Choose();
}

void TfrmMain::shlTimeMouseMove(TObject* Sender, TShiftState, int, int)
{
    if (!Dragging)
        return;
    auto* line = static_cast<TControl*>(Sender);
    const POINT travel = DragTravel();
    line->SetBounds(line->UnscaleValue(dragStartRect_.left + travel.x),
                    line->UnscaleValue(dragStartRect_.top + travel.y), line->Width(),
                    line->Height());
}

void TfrmMain::shlTimeMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    Dragging = false;
}

void TfrmMain::pomVisibleClick(TObject*)
{
    if (Visible()) {
        SetWindowState(wsMinimized);
        SetVisible(false);
        ticking_->Update(false);
        pomVisible->SetCaption(Utf8(u8"表示(&V)"));
    } else {
        // The lines hold the time of now before the window shows them.
        ticking_->Update(true);
        placement_->ShowAgain();
        pomVisible->SetCaption(Utf8(u8"非表示(&V)"));
    }
    Dragging = false;
}

void TfrmMain::TrayIcon1DblClick(TObject* Sender)
{
    pomVisibleClick(Sender);
}

void TfrmMain::pomStayOnClick(TObject*)
{
    // The style change makes the window again, and with it the tray icon's callback window: the
    // icon is taken out before and put back with the new window after.
    TrayIcon1->SetVisible(false);
    SetFormStyle(pomStayOn->Checked() ? fsNormal : fsStayOnTop);
    // The check mark follows the style before the icon goes back: a shell that refuses the icon
    // must not leave the two apart.
    pomStayOn->SetChecked(!pomStayOn->Checked());
    try {
        TrayIcon1->SetVisible(true);
    } catch (const ENotifyIconError&) {
        UpdateClickThrough();
        throw;
    }
    UpdateClickThrough();
}

void TfrmMain::PopupMenu1Popup(TObject*)
{
    // The registry holds the truth: another copy, or the user, may have changed it since.
    pomStartup->SetChecked(StartsAtLogon());
    Alarms1->UpdateTimerMenu();
}

void TfrmMain::pomStartupClick(TObject*)
{
    SetStartAtLogon(!pomStartup->Checked());
}

void TfrmMain::pomOpacityClick(TObject* Sender)
{
    for (size_t i = 0; i < OpacityLevels.size(); ++i)
        if (Sender == pomOpacityLevels[i])
            SetOpacity(OpacityLevels[i]);
}

void TfrmMain::pomClickThroughClick(TObject*)
{
    pomClickThrough->SetChecked(!pomClickThrough->Checked());
    UpdateClickThrough();
}

void TfrmMain::UpdateClickThrough()
{
    // Without the icon nothing could take the clicks back: the clock takes them until the shell
    // shows the icon again.
    const bool trayShown = TrayIcon1->Registered();
    pomClickThrough->SetEnabled(trayShown);
    SetClickThrough(pomClickThrough->Checked() && trayShown);
    if (ClickThrough())
        Dragging = false;
}

void TfrmMain::SetOpacity(int Percent)
{
    opacity_ = std::clamp(Percent, OpacityLevels.back(), OpacityLevels.front());
    for (size_t i = 0; i < OpacityLevels.size(); ++i)
        pomOpacityLevels[i]->SetChecked(OpacityLevels[i] == opacity_);
    SetAlphaBlendValue(static_cast<BYTE>((opacity_ * 255 + 50) / 100));
    SetAlphaBlend(opacity_ < 100);
}

void TfrmMain::pomCFindClick(TObject*)
{
    // Where a new clock has them.
    shlTime->SetTop(SettingKey(TSetting::TimeTop).DefaultNumber);
    shlTime->SetLeft(SettingKey(TSetting::TimeLeft).DefaultNumber);
    shlIT->SetTop(SettingKey(TSetting::BeatTop).DefaultNumber);
    shlIT->SetLeft(SettingKey(TSetting::BeatLeft).DefaultNumber);
}

void TfrmMain::pomWFindClick(TObject*)
{
    SetTop(0);
    SetLeft(0);
}

void TfrmMain::pomHelpClick(TObject*)
{
    Application->HelpCommand(HELP_CONTENTS, 0);
}

void TfrmMain::pomAboutClick(TObject*)
{
    if (frmAbout)
        RunModal([] { frmAbout->ShowModal(); });
}

void TfrmMain::pomOptionClick(TObject*)
{
    if (!frmOption)
        return;
    const TClockStyles styles{TLineStyle::Of(shlTime), TLineStyle::Of(shlIT), timePattern_,
                              beatDecimals_, TimeZoneKey()};
    std::optional<TClockStyles> edited;
    RunModal([&] { edited = frmOption->Execute(styles); });
    if (!edited)
        return;
    const std::array<bool, 2> fitted{LineFits(shlTime), LineFits(shlIT)};
    edited->Time.ApplyTo(shlTime);
    edited->IT.ApplyTo(shlIT);
    SetTimePattern(edited->Format);
    SetBeatDecimals(edited->Decimals);
    SetTimeZone(edited->TimeZone);
    if (Timer1->Enabled())
        Timer1Timer(this);
    GrowToShowLines(fitted);
}

void TfrmMain::SetTimeZone(std::string Key)
{
    zoneClock_.SetZone(Key);
    Alarms1->SetZone(zoneClock_.Key());
}

void TfrmMain::SetBeatDecimals(int Decimals)
{
    beatDecimals_ = Decimals == 2 ? 2 : 0;
}

bool TfrmMain::LineFits(const TShadowLabel* Line) const
{
    return Line->Left() >= 0 && Line->Left() + Line->Width() <= ClientWidth();
}

void TfrmMain::GrowToShowLines(const std::array<bool, 2>& Fitted)
{
    // A line that the last change made longer than the window is not cut off silently: the
    // window grows to show it with a margin as wide as the line's left one, within the work area.
    // A line the user put partly out of the window stays so.
    int wanted = ClientWidth();
    const std::array<const TShadowLabel*, 2> lines{shlTime, shlIT};
    for (size_t i = 0; i < lines.size(); ++i)
        if (Fitted[i] && lines[i]->Visible() && !LineFits(lines[i]))
            wanted = std::max(wanted, lines[i]->Left() * 2 + lines[i]->Width());
    if (wanted == ClientWidth())
        return;
    const RECT bounds = ScaledBoundsRect();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    int grow = wanted - ClientWidth();
    if (GetMonitorInfoW(MonitorFromRect(&bounds, MONITOR_DEFAULTTONEAREST), &monitor))
        grow = std::min(grow, UnscaleValue(monitor.rcWork.right - bounds.right));
    if (grow > 0)
        SetWidth(Width() + grow);
}

void TfrmMain::pomExitClick(TObject*)
{
    Close();
}

void TfrmMain::RunModal(const std::function<void()>& Dialog)
{
    struct TrayMenuOff {
        TTrayIcon* icon;
        explicit TrayMenuOff(TTrayIcon* i) : icon(i) { icon->SetAutoPopup(false); }
        ~TrayMenuOff() { icon->SetAutoPopup(true); }
    } trayMenuOff(TrayIcon1);
    Dialog();
}
