#pragma once
// The clock window: the picture, the two clock lines, the context menu and the clock tick.

#include "app/ClockPlacement.h"
#include "app/ClockTicking.h"
#include "app/LineText.h"
#include "app/SettingsKeys.h"
#include "app/ZoneClock.h"
#include "controls/ShadoLbl.h"
#include "controls/TrayIcon.h"
#include "toolkit/Dialogs.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Forms.h"
#include "toolkit/Menus.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TAlarms;
class TIniFile;

class TfrmMain final : public TForm {
public:
    explicit TfrmMain(TComponent* AOwner);

    TImage* Image1;
    TShadowLabel* shlTime;
    TShadowLabel* shlIT;
    TPopupMenu* PopupMenu1;
    TMenuItem* pomBGC;
    TMenuItem* pomOption;
    TMenuItem* pomAlarm;
    TMenuItem* pomTimer;
    TMenuItem* pomWindow;
    TMenuItem* pomGSA;
    TMenuItem* pom75;
    TMenuItem* pomHalf;
    TMenuItem* N2;
    TMenuItem* pomStayOn;
    TMenuItem* pomStartup;
    TMenuItem* pomOpacity;
    // "100%" down to "50%", in the order of OpacityLevels.
    std::array<TMenuItem*, 6> pomOpacityLevels{};
    TMenuItem* pomClickThrough;
    TMenuItem* pomVisible;
    TMenuItem* N3;
    TMenuItem* pomHelp2;
    TMenuItem* pomHelp;
    TMenuItem* pomAbout;
    TMenuItem* N1;
    TMenuItem* pomCFind;
    TMenuItem* pomWFind;
    TMenuItem* pomExit;
    TTimer* Timer1;
    TOpenPictureDialog* OpenPictureDialog1;
    TTrayIcon* TrayIcon1;
    // The alarms, the timers and the chime.
    TAlarms* Alarms1;

    // True while a left-button drag of the window or of a line is in progress.
    bool Dragging = false;
    // The pointer's screen position at the press. The drag follows the pointer's travel from
    // there in pixels, so a window or line that moves under a still pointer stays where it is.
    POINT DragStart{};

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Timer1Timer(TObject* Sender);
    void shlTimeMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Image1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void shlTimeMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void shlTimeMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void pomVisibleClick(TObject* Sender);
    void TrayIcon1DblClick(TObject* Sender);
    // The pointer came to or moved over the icon: its tip takes the date and time of now.
    void TrayIcon1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void pomStayOnClick(TObject* Sender);
    void PopupMenu1Popup(TObject* Sender);
    void pomStartupClick(TObject* Sender);
    void pomOpacityClick(TObject* Sender);
    void pomClickThroughClick(TObject* Sender);
    void pomCFindClick(TObject* Sender);
    void pomWFindClick(TObject* Sender);
    void pomHelpClick(TObject* Sender);
    void pomOptionClick(TObject* Sender);
    void pomAboutClick(TObject* Sender);
    void pomExitClick(TObject* Sender);
    void pomBGCClick(TObject* Sender);
    void pomGSAClick(TObject* Sender);
    void pom75Click(TObject* Sender);
    void pomHalfClick(TObject* Sender);

    // Bounds set by the program's own commands: a new place is the user's choice, a new size
    // keeps the chosen place.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // The place the user chose and the one shown, through changes of the displays.
    TClockPlacement* Placement() const { return placement_; }

    // Loads BackgroundFileName into Image1 and sets ImageWidth and ImageHeight; passes a loading
    // error on.
    void ImageLoad();

    // The whole window's opacity in percent; a value outside 50..100 is taken as the nearest end.
    int Opacity() const { return opacity_; }
    void SetOpacity(int Percent);

    // The clock tick without reading the clock: the local time on the time line, the beat of the
    // universal time (the same instant) on the Internet Time line.
    void ShowTime(const SYSTEMTIME& Universal, const SYSTEMTIME& Local);

    // The time line's own pattern, empty for the regional long time format.
    const std::string& TimePattern() const { return timePattern_; }
    void SetTimePattern(std::string Pattern) { timePattern_ = std::move(Pattern); }
    // The time line's zone by its key name, empty for the system's local time. A name the
    // system does not know is kept, and the line shows local time.
    const std::string& TimeZoneKey() const { return zoneClock_.Key(); }
    bool TimeZoneFound() const { return zoneClock_.Found(); }
    void SetTimeZone(std::string Key);
    // The Internet Time line's decimals: 0 or 2; any other value is taken as 0.
    int BeatDecimals() const { return beatDecimals_; }
    void SetBeatDecimals(int Decimals);

    // The two lines as shown, one a line, for assistive technology.
    std::string AccessibleValue() const override;

    // What decides whether the clock ticks, and steps it behind a full-screen window.
    TClockTicking* Ticking() const { return ticking_; }

protected:
    // The placement lays the window out at the DPI of the monitor it puts it on.
    friend class TClockPlacement;
    void CreateParams(TCreateParams& Params) override;
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

private:
    // Runs a modal dialog with the tray icon's menu switched off, so that the icon cannot open a
    // second menu loop over the dialog.
    void RunModal(const std::function<void()>& Dialog);
    TShadowLabel* NewClockLine(const char* Caption, int Left, int Top, int Width);
    TMenuItem* NewMenuItem(TMenuItem* Parent, std::u8string_view Caption,
                           void (TfrmMain::*Handler)(TObject*) = nullptr);
    void ReadSettings();
    // Writes the keys that the start-up read applied, once per run.
    void WriteSettings();
    // The session ends: the settings are written as closing writes them, and the program ends.
    void EndSession();
    // How far the pointer has moved on the screen since the press, in pixels.
    POINT DragTravel() const;
    // Clicks pass through as "クリックを透過(&C)" says, while the tray icon is there to take them
    // back.
    void UpdateClickThrough();
    std::string TimeLineText(const SYSTEMTIME& Local) const;
    std::string TrayTip(const TClockReading& Now) const;
    // Moves the window by the arrow keys: one pixel, ten with Ctrl. False for other keys.
    bool MoveByKey(WPARAM Key);

    // Whether the line stands wholly inside the client area.
    bool LineFits(const TShadowLabel* Line) const;
    // The window grows, within the work area, to hold each of the time and Internet Time lines
    // that fitted before a change and no longer does.
    void GrowToShowLines(const std::array<bool, 2>& Fitted);

    TLocaleTimeText locale_;
    // The time line's pattern; empty for the regional long time.
    std::string timePattern_;
    int beatDecimals_ = 0;
    // The system clock in the time line's zone: read by the tick and the tray icon's tip.
    TZoneClock zoneClock_;
    // At the press: the window's rectangle on the screen, or the pressed line's in the client
    // area, in pixels.
    RECT dragStartRect_{};
    // The screen point of the last press of the left button, in pixels.
    POINT pressPoint_{};
    // Each setting read and applied at creation.
    TSettingSet readKeys_;
    // The file was there but could not be read: closing leaves it as it is.
    bool settingsUnread_ = false;
    bool settingsWritten_ = false;
    int opacity_ = 100;
    TClockPlacement* placement_ = nullptr;
    // When assistive technology was last told of a new value (GetTickCount64).
    ULONGLONG valueNotified_ = 0;
    TClockTicking* ticking_ = nullptr;
};

// The opacities the menu offers, in percent.
inline constexpr std::array<int, 6> OpacityLevels{100, 90, 80, 70, 60, 50};

// The file that a picture name in the settings loads from. A name relative to a folder is looked
// up in the current folder first, then beside the program: a clock started at logon starts in the
// shell's folder, not its own. The name as it is where neither has it.
std::string PictureFileName(const std::string& Name);

// Starts loading the picture (a photograph, or one of the imaging component's formats) that the
// settings file names on a thread of its own, so that decoding a photograph overlaps the making of
// the windows. ImageLoad takes the result over when it loads that file at the size it was read for;
// anything else loads as without it.
void ReadBackgroundPictureAhead() noexcept;
// Drops a picture read ahead that ImageLoad has not taken, once no load at start can want it.
void DropBackgroundPictureReadAhead() noexcept;
// The picture dialog's filter, entries of description and pattern separated by "|".
std::string PictureDialogFilter();

extern TfrmMain* frmMain;
// The settings file: the executable's path with the extension ".INI".
extern std::string SettingsFileName;
// The background picture's path and the natural size of the last picture loaded.
extern std::string BackgroundFileName;
extern int ImageWidth;
extern int ImageHeight;
