#include "app/Main.h"

#include "app/About.h"
#include "app/LineStyle.h"
#include "app/Option.h"
#include "app/StartAtLogon.h"
#include "app/StartupTrace.h"
#include "app/logic/Beat.h"
#include "app/logic/WindowPlace.h"
#include "toolkit/IniFiles.h"
#include "toolkit/OnDemand.h"
#include "toolkit/SysUtils.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

TfrmMain* frmMain = nullptr;
std::string SettingsFileName;
std::string BackgroundFileName;
int ImageWidth = 0;
int ImageHeight = 0;

namespace {

// Settings defaults, shared by the first run and the position reset.
constexpr int TimeLineTop = 10;
constexpr int ITLineTop = 36;
constexpr int LineLeft = 16;
constexpr int MinimumTrackSize = 32;
// Both lines change only at whole seconds: the time line shows no fraction, and the beat is
// computed from whole seconds.
constexpr UINT TickPeriod = 1000;

std::string SettingsKey(const char* Section, const char* Ident)
{
    return std::string(Section) + '/' + Ident;
}

std::string LocaleText(LCTYPE type, const char* fallback)
{
    wchar_t buffer[80];
    const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, std::size(buffer));
    return length > 0 ? Utf8(std::wstring_view(buffer, static_cast<size_t>(length - 1))) : fallback;
}

std::vector<MonitorArea> MonitorAreas()
{
    std::vector<MonitorArea> monitors;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR Monitor, HDC, LPRECT Area, LPARAM Data) -> BOOL {
            const int dpi = static_cast<int>(OnDemand::GetDpiForMonitor(Monitor));
            try {
                reinterpret_cast<std::vector<MonitorArea>*>(Data)->push_back(
                    {Area->left, Area->top, Area->right, Area->bottom,
                     dpi ? dpi : ScreenPixelsPerInch()});
            } catch (...) {
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

// One reading of the system clock, and that instant as universal and as local time (turned into
// local time the way GetLocalTime does). False when the reading cannot be converted.
bool ReadClock(FILETIME& Reading, SYSTEMTIME& Universal, SYSTEMTIME& Local)
{
    GetSystemTimeAsFileTime(&Reading);
    FILETIME local{};
    return FileTimeToLocalFileTime(&Reading, &local) &&
           FileTimeToSystemTime(&Reading, &Universal) && FileTimeToSystemTime(&local, &Local);
}

std::string ITLineText(const SYSTEMTIME& Universal)
{
    return BeatText(BeatOfUniversalTime(Universal.wHour, Universal.wMinute, Universal.wSecond));
}

// The date in the user's long date format, as the system's own clock shows it.
std::string LongDate(const SYSTEMTIME& Local)
{
    wchar_t date[80];
    const int length =
        GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &Local, nullptr, date, std::size(date));
    return length > 0 ? Utf8(std::wstring_view(date, static_cast<size_t>(length - 1))) : "";
}

} // namespace

TimeFormatSettings UserTimeFormat()
{
    TimeFormatSettings settings;
    settings.hourLeadingZero = LocaleText(LOCALE_ITLZERO, "0") != "0";
    settings.hour12 = LocaleText(LOCALE_ITIME, "0") == "0";
    settings.separator = LocaleText(LOCALE_STIME, ":");
    settings.amDesignator = LocaleText(LOCALE_S1159, "");
    settings.pmDesignator = LocaleText(LOCALE_S2359, "");
    settings.designatorFirst = LocaleText(LOCALE_ITIMEMARKPOSN, "0") != "0";
    return settings;
}

TfrmMain::TfrmMain(TComponent* AOwner) : TForm(AOwner)
{
    StartupMark("frmMain constructor");
    BeginLayout();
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
    Timer1->SetOnTimer(std::bind_front(&TfrmMain::Timer1Timer, this));

    OpenPictureDialog1 = new TOpenPictureDialog(this);
    OpenPictureDialog1->SetName("OpenPictureDialog1");
    // The filter lists the installed decoders' formats: made when the dialog first opens.

    TrayIcon1 = new TTrayIcon(this);
    TrayIcon1->ReadState();
    TrayIcon1->SetName("TrayIcon1");
    TrayIcon1->Icon()->LoadFromResourceName(GetModuleHandleW(nullptr), "MAINICON", 16);
    TrayIcon1->SetTipHelp("QIM");
    TrayIcon1->SetRBPopupMenu(PopupMenu1);
    TrayIcon1->SetVisible(true);
    TrayIcon1->OnDblClick = std::bind_front(&TfrmMain::TrayIcon1DblClick, this);
    TrayIcon1->OnMouseMove = std::bind_front(&TfrmMain::TrayIcon1MouseMove, this);

    ScreenWatch1 = new TScreenWatch(this);
    ScreenWatch1->OnChange = [this](TObject*) { UpdateTicking(Visible()); };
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
        break;
    case WM_CAPTURECHANGED:
        // Another window took the mouse: no button release will come to end the drag.
        if (reinterpret_cast<HWND>(LParam) != Handle())
            Dragging = false;
        break;
    case WM_SETTINGCHANGE:
        // The user may have changed the regional time format, or the work area.
        timeFormat_ = UserTimeFormat();
        if (WParam == SPI_SETWORKAREA && Visible())
            BringOnScreen();
        break;
    case WM_DISPLAYCHANGE:
        // The monitor the clock stood on may be gone. A hidden clock is checked when shown.
        if (Visible())
            BringOnScreen();
        break;
    case WM_TIMECHANGE:
        // The clock was set or the time zone changed: the lines and the aim are out of date.
        Timer1Timer(this);
        break;
    case WM_POWERBROADCAST:
        // After sleep the timer's aim lies in the past.
        if (WParam == PBT_APMRESUMEAUTOMATIC || WParam == PBT_APMRESUMESUSPEND)
            Timer1Timer(this);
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
    timeFormat_ = UserTimeFormat();
    StartupMark("FormCreate: time format");
    ReadSettings();
    StartupMark("FormCreate: settings");
    Timer1Timer(this);
    // Started where nobody sees it (a locked or disconnected session): it waits for the session.
    UpdateTicking(true);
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
    // Each key counts as read once its value is applied: an error part-way leaves the rest to the
    // file, and closing writes back only what was read.
    const auto applied = [this](const char* Section, const char* Ident) {
        readKeys_.insert(SettingsKey(Section, Ident));
    };
    const auto readInteger = [&](const char* Section, const char* Ident, int Default,
                                 const std::function<void(int)>& Apply) {
        Apply(ini.ReadInteger(Section, Ident, Default));
        applied(Section, Ident);
    };

    // The stay-on-top state comes first: changing it makes the window again.
    pomStayOn->SetChecked(!ini.ReadBool("Window", "StayOn", true));
    // A notification area that refuses the icon must not cost the rest of the settings, which
    // closing writes back. A refusal is shown once; the icon comes with "TaskbarCreated".
    const bool trayRefused = TrayIcon1->Visible() && !TrayIcon1->Registered();
    try {
        pomStayOnClick(this);
    } catch (const ENotifyIconError&) {
        if (!trayRefused)
            Application->HandleException(std::current_exception());
    }
    applied("Window", "StayOn");
    StartupMark("settings: stay on top, tray icon");
    RECT bounds{0, 0, DefaultWindowWidth, DefaultWindowHeight};
    readInteger("Window", "Top", 0, [&](int Value) { bounds.top = Value; });
    readInteger("Window", "Left", 0, [&](int Value) { bounds.left = Value; });
    readInteger("Window", "Height", DefaultWindowHeight, [&](int Value) { bounds.bottom = Value; });
    readInteger("Window", "Width", DefaultWindowWidth, [&](int Value) { bounds.right = Value; });
    // The place is found again on the monitor it was taken on, and laid out at that one's DPI.
    const ScreenPlace place = PlaceOnScreen(
        bounds.left, bounds.top, bounds.right, bounds.bottom,
        KeptDpi(ini.ReadInteger("Window", "PixelsPerInch", 0),
                ini.ReadString("Window", "PixelsPerInchPlace", ""), bounds.left, bounds.top),
        CurrentPPI(), MonitorAreas());
    applied("Window", "PixelsPerInch");
    applied("Window", "PixelsPerInchPlace");
    SetCurrentPPI(place.Dpi);
    SetBounds(UnscaleValue(place.Left), UnscaleValue(place.Top), bounds.right, bounds.bottom);
    BringOnScreen();
    readInteger("Window", "Opacity", 100, [this](int Value) { SetOpacity(Value); });
    StartupMark("settings: window bounds");

    auto readLine = [&](const char* section, TShadowLabel* line, int top) {
        TLineStyle::Read(ini, section, line->Font()->Name()).ApplyTo(line);
        for (const char* ident : TLineStyle::Keys)
            applied(section, ident);
        readInteger(section, "Top", top, [line](int Value) { line->SetTop(Value); });
        readInteger(section, "Left", LineLeft, [line](int Value) { line->SetLeft(Value); });
    };
    readLine("Clock", shlTime, TimeLineTop);
    readLine("IT", shlIT, ITLineTop);
    shlIT->SetVisible(ini.ReadBool("IT", "Visible", true));
    applied("IT", "Visible");
    StartupMark("settings: clock lines");

    BackgroundFileName = ini.ReadText("BG", "FN", DefaultBackgroundFileName);
    applied("BG", "FN");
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
    TIniFile ini(SettingsFileName);
    const auto wasRead = [this](const char* Section, const char* Ident) {
        return readKeys_.contains(SettingsKey(Section, Ident));
    };
    const auto writeInteger = [&](const char* Section, const char* Ident, int Value) {
        if (wasRead(Section, Ident))
            ini.WriteInteger(Section, Ident, Value);
    };
    const auto writeBool = [&](const char* Section, const char* Ident, bool Value) {
        if (wasRead(Section, Ident))
            ini.WriteBool(Section, Ident, Value);
    };
    const auto writeText = [&](const char* Section, const char* Ident, const std::string& Value) {
        if (wasRead(Section, Ident))
            ini.WriteText(Section, Ident, Value);
    };

    writeInteger("Window", "Top", Top());
    writeInteger("Window", "Left", Left());
    writeInteger("Window", "PixelsPerInch", CurrentPPI());
    if (wasRead("Window", "PixelsPerInchPlace"))
        ini.WriteString("Window", "PixelsPerInchPlace", DpiPlace(Left(), Top()));
    writeInteger("Window", "Height", Height());
    writeInteger("Window", "Width", Width());
    writeBool("Window", "StayOn", pomStayOn->Checked());
    writeInteger("Window", "Opacity", opacity_);

    auto writeLine = [&](const char* section, TShadowLabel* line) {
        TLineStyle::Of(line).Write(ini, section,
                                   [&](const char* Ident) { return wasRead(section, Ident); });
        writeInteger(section, "Top", line->Top());
        writeInteger(section, "Left", line->Left());
    };
    writeLine("Clock", shlTime);
    writeLine("IT", shlIT);
    writeBool("IT", "Visible", shlIT->Visible());

    // The file is code page 932: a picture in a folder it cannot name is kept by its short name,
    // or where there is none, exactly beside it.
    writeText("BG", "FN", Cp932SafePath(BackgroundFileName));
    ini.UpdateFile();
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

void TfrmMain::BringOnScreen()
{
    // Partly visible is left alone: the user may drag the clock partly off-screen on purpose.
    const RECT bounds = ScaledBoundsRect();
    if (MonitorFromRect(&bounds, MONITOR_DEFAULTTONULL))
        return;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromRect(&bounds, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const RECT& work = monitor.rcWork;
    // Into the work area as far as it fits; a clock larger than the area shows its top left.
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    const int left = std::max<int>(work.left, std::min<int>(bounds.left, work.right - width));
    const int top = std::max<int>(work.top, std::min<int>(bounds.top, work.bottom - height));
    SetBounds(UnscaleValue(left), UnscaleValue(top), Width(), Height());
}

void TfrmMain::Timer1Timer(TObject*)
{
    // One reading of the clock for both lines and for the next tick, which comes just after the
    // next whole second, when a shown value may change.
    FILETIME reading{};
    SYSTEMTIME universal{};
    SYSTEMTIME local{};
    const bool read = ReadClock(reading, universal, local);
    Timer1->Align(reading, TickPeriod);
    if (read)
        ShowTime(universal, local);
}

void TfrmMain::ShowTime(const SYSTEMTIME& Universal, const SYSTEMTIME& Local)
{
    const std::string shown = AccessibleValue();
    shlTime->SetCaption(TimeLineText(Local));
    shlIT->SetCaption(ITLineText(Universal));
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
    BringOnScreen();
    return true;
}

std::string TfrmMain::TimeLineText(const SYSTEMTIME& Local) const
{
    return FormatLongTime(timeFormat_, Local.wHour, Local.wMinute, Local.wSecond);
}

void TfrmMain::UpdateTicking(bool Shown)
{
    const bool seen = Shown && ScreenWatch1->Seen();
    if (seen == Timer1->Enabled())
        return;
    Timer1->SetEnabled(seen);
    if (seen)
        Timer1Timer(this);
}

std::string TfrmMain::TrayTip(const SYSTEMTIME& Universal, const SYSTEMTIME& Local) const
{
    std::string tip = "QIM\n" + LongDate(Local) + '\n' + TimeLineText(Local);
    if (shlIT->Visible())
        tip += '\n' + ITLineText(Universal);
    return tip;
}

void TfrmMain::TrayIcon1MouseMove(TObject*, TShiftState, int, int)
{
    // Read when the pointer comes, not kept by the tick: right also while the clock is hidden.
    FILETIME reading{};
    SYSTEMTIME universal{};
    SYSTEMTIME local{};
    if (!ReadClock(reading, universal, local))
        return;
    try {
        TrayIcon1->SetTipHelp(TrayTip(universal, local));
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
        UpdateTicking(false);
        pomVisible->SetCaption(Utf8(u8"表示(&V)"));
    } else {
        // The lines hold the time of now before the window shows them.
        UpdateTicking(true);
        // Kept while hidden: a minimised window's bounds are those it is restored to.
        BringOnScreen();
        const RECT bounds = ScaledBoundsRect();
        SetVisible(true);
        OpenIcon(Handle());
        // A window manager places a window that is mapped again as it likes (icewm puts it at
        // the top left, or centres it over its owner): put it back where it was.
        SetWindowPos(Handle(), nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                     bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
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
    TrayIcon1->SetVisible(true);
}

void TfrmMain::PopupMenu1Popup(TObject*)
{
    // The registry holds the truth: another copy, or the user, may have changed it since.
    pomStartup->SetChecked(StartsAtLogon());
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
    shlTime->SetTop(TimeLineTop);
    shlTime->SetLeft(LineLeft);
    shlIT->SetTop(ITLineTop);
    shlIT->SetLeft(LineLeft);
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
    const TClockStyles styles{TLineStyle::Of(shlTime), TLineStyle::Of(shlIT)};
    std::optional<TClockStyles> edited;
    RunModal([&] { edited = frmOption->Execute(styles); });
    if (!edited)
        return;
    edited->Time.ApplyTo(shlTime);
    edited->IT.ApplyTo(shlIT);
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
