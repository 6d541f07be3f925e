// The tray icon: ids, the icon record and what goes to the shell, the tip and picture rules,
// layouts, references, and the callback window turning real callback messages into events, menus
// and timed single clicks.
#include "controls/TrayIcon.h"
#include "support/QimTest.h"
#include "support/WindowTest.h"
#include "toolkit/Forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Every call that reaches the shell's service; the real service runs unless a failure is asked for.
struct ShellRecord {
    // The record is copied, because the caller may reuse or change its own after the call. The
    // result is the one reported to the caller, which for a delete asked to fail can differ from
    // what the shell answered.
    struct Call {
        DWORD action;
        NOTIFYICONDATAW data;
        BOOL result;
    };
    std::vector<Call> calls;
    // Icons the shell really holds, keyed by window and id. It follows the shell's own answers,
    // not the reported ones, so TearDown can use it to find icons left behind.
    std::set<std::pair<HWND, UINT>> registered;
    // The value with all bits set matches no NIM_ action, so by default no call is made to fail.
    DWORD failing = ~DWORD{0};
    // Counts only deletes the shell itself refused, such as one for an icon it does not hold. A
    // delete that a test asked to fail does not count.
    int failedDeletes = 0;

    // Failed calls count as well, since they are recorded too.
    int Count(DWORD action) const
    {
        int count = 0;
        for (const Call& call : calls)
            count += call.action == action;
        return count;
    }
};
// Global because the hook is a plain function that receives no context. SetUp resets it for each
// test.
ShellRecord shell;

// Stands between the tray icon and the shell. An add or modify asked to fail never reaches the
// shell; every other call does, and each call is recorded together with the answer given back.
BOOL WINAPI RecordingShell(DWORD Action, PNOTIFYICONDATAW Data)
{
    // A delete asked to fail still deletes, so that no icon stays behind.
    if (Action == shell.failing && Action != NIM_DELETE) {
        shell.calls.push_back({Action, *Data, FALSE});
        return FALSE;
    }
    const BOOL result = Shell_NotifyIconW(Action, Data);
    if (Action == NIM_ADD && result)
        shell.registered.insert({Data->hWnd, Data->uID});
    if (Action == NIM_DELETE) {
        // Erased whatever the shell answered; a refusal shows up in failedDeletes instead.
        shell.registered.erase({Data->hWnd, Data->uID});
        shell.failedDeletes += !result;
    }
    // A delete asked to fail has already been carried out here; only the answer to the caller is
    // turned into a failure.
    const BOOL reported = Action == shell.failing ? FALSE : result;
    shell.calls.push_back({Action, *Data, reported});
    return reported;
}

const std::string& NotifyIconErrorText()
{
    static const std::string text = Utf8(u8"タスクトレイにアイコンを登録できません。");
    return text;
}

// Letters and flags are parallel arrays, so a new flag needs its letter at the same position. The
// output follows the array order: Shift with the left button gives "SL", whichever was set first.
std::string ShiftText(TShiftState Shift)
{
    std::string text;
    const char letters[] = "SACLRMD";
    const TShiftStateFlag flags[] = {ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble};
    for (size_t i = 0; i < std::size(flags); ++i)
        if (Shift.Contains(flags[i]))
            text += letters[i];
    return text;
}

const char* ButtonText(TMouseButton Button)
{
    return Button == mbLeft ? "left" : Button == mbRight ? "right" : "middle";
}

// Records the events of one tray icon as text; a position other than the cursor's, or a sender
// other than the icon, shows in the text.
struct EventLog {
    std::vector<std::string> entries;
    std::vector<std::chrono::steady_clock::time_point> clickTimes;

    // Returns an empty string when all is right, so expected texts stay short. With the cursor at
    // 321,123, an event at 0,0 would add " at 0,0". The cursor is read when the event arrives and
    // must not move in between.
    std::string Where(TObject* Sender, TTrayIcon* Icon, int X, int Y) const
    {
        POINT cursor{};
        GetCursorPos(&cursor);
        std::string text;
        if (Sender != Icon)
            text += " wrong sender";
        if (X != cursor.x || Y != cursor.y)
            text += " at " + std::to_string(X) + "," + std::to_string(Y);
        return text;
    }

    // The handlers keep a pointer to this log, so the icon must get no more messages once the log
    // is gone. A false flag leaves that handler as it was and does not clear it.
    void Attach(TTrayIcon* Icon, bool withClick, bool withMouseUp)
    {
        Icon->OnMouseMove = [this, Icon](TObject* Sender, TShiftState Shift, int X, int Y) {
            entries.push_back("move [" + ShiftText(Shift) + "]" + Where(Sender, Icon, X, Y));
        };
        Icon->OnMouseDown = [this, Icon](TObject* Sender, TMouseButton Button, TShiftState Shift,
                                         int X, int Y) {
            entries.push_back(std::string("down ") + ButtonText(Button) + " [" + ShiftText(Shift) +
                              "]" + Where(Sender, Icon, X, Y));
        };
        // Optional because an OnMouseUp handler changes behaviour: with one attached, the icon
        // raises no OnClick.
        if (withMouseUp)
            Icon->OnMouseUp = [this, Icon](TObject* Sender, TMouseButton Button, TShiftState Shift,
                                           int X, int Y) {
                entries.push_back(std::string("up ") + ButtonText(Button) + " [" +
                                  ShiftText(Shift) + "]" + Where(Sender, Icon, X, Y));
            };
        Icon->OnDblClick = [this, Icon](TObject* Sender) {
            entries.push_back(std::string("dblclick") + (Sender == Icon ? "" : " wrong sender"));
        };
        if (withClick)
            Icon->OnClick = [this, Icon](TObject* Sender) {
                clickTimes.push_back(std::chrono::steady_clock::now());
                entries.push_back(std::string("click") + (Sender == Icon ? "" : " wrong sender"));
            };
    }
};

std::vector<std::string> Entries(std::initializer_list<const char*> texts)
{
    return {texts.begin(), texts.end()};
}

// A popup menu that records where it was asked to show instead of opening.
class TRecordingPopup : public TPopupMenu {
public:
    using TPopupMenu::TPopupMenu;
    // Records the position first, then calls OnShown, so a test can look at the state of other
    // objects at the very moment the menu would open.
    void Popup(int X, int Y) override
    {
        shown.push_back({X, Y});
        if (OnShown)
            OnShown();
    }
    std::vector<POINT> shown;
    std::function<void()> OnShown;
};

// Sleeps longer than a single-click wait that started before it; its completion comes after that
// wait's completion.
class TDelay final : public TThread {
public:
    // Free-on-terminate and the handler are set before Start, since the thread may finish at any
    // time afterwards. The flag is shared, so it still exists if the thread ends after the waiting
    // test has given up.
    explicit TDelay(std::shared_ptr<bool> Done)
    {
        SetFreeOnTerminate(true);
        OnTerminate = [Done](TObject*) { *Done = true; };
        Start();
    }

protected:
    // With a double-click time of 500 ms this sleeps 750 ms, so a click wait started earlier ends
    // first.
    void Execute() override { Sleep(GetDoubleClickTime() + 250); }
};

// Keeps messages running until a delay longer than the click wait is over. Tests that expect no
// click need this too, or a late click would go unnoticed. A timeout is reported as a failure, but
// the assertion leaves only this function.
void WaitPastClickWait()
{
    auto done = std::make_shared<bool>(false);
    // Not deleted here, because the thread object frees itself when it ends.
    new TDelay(done);
    ASSERT_TRUE(PumpUntil([&] { return *done; }, 10s));
}

// Plays the shell's part: the id goes in wParam and the mouse message in lParam. It is sent, not
// posted, so the icon's immediate events have been raised on return. CallbackWindow must exist.
LRESULT SendCallback(int Id, LPARAM Mouse)
{
    return SendMessageA(CallbackWindow->Handle(), TrayCallbackMessage, static_cast<WPARAM>(Id),
                        Mouse);
}

// The id is read again for each message, so the icon has to survive the whole sequence.
void SendCallbacks(TTrayIcon* Icon, const std::vector<UINT>& Mouse)
{
    for (UINT message : Mouse)
        SendCallback(Icon->IconId(), message);
}

// Every test starts and ends with no tray icon and no callback window in the process, and leaves
// nothing in the shell.
class TrayIconTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        // Checked first, so that something left over from an earlier test is reported here and not
        // as a puzzling failure later on.
        ASSERT_EQ(TrayIconList.Count(), 0);
        ASSERT_EQ(CallbackWindow, nullptr);
        shell = ShellRecord{};
        TTrayIcon::SetShellNotify(&RecordingShell);
        // A position away from the origin, so an event that passed zeros instead of the cursor's
        // position would show in the log.
        SetCursorPos(321, 123);
        form = new TForm(nullptr);
    }

    void TearDown() override
    {
        // Deleted while the recorder is still installed, so the removal of icons the form still
        // owns is recorded and the checks below can see it.
        delete form;
        TTrayIcon::SetShellNotify(nullptr);
        EXPECT_EQ(TrayIconList.Count(), 0);
        EXPECT_EQ(CallbackWindow, nullptr);
        EXPECT_TRUE(shell.registered.empty());
        EXPECT_EQ(shell.failedDeletes, 0);
    }

    // The form owns the icon, so tests need not delete it. Showing it also creates the callback
    // window if there is none yet. EXPECT is used because an ASSERT cannot leave a function that
    // returns a value.
    TTrayIcon* VisibleIcon()
    {
        auto* icon = new TTrayIcon(form);
        icon->SetVisible(true);
        EXPECT_TRUE(icon->Registered());
        return icon;
    }

    TForm* form = nullptr;
};

// ---- The component

TEST_F(TrayIconTest, StartsWithItsDefaults)
{
    TTrayIcon icon(form);
    EXPECT_EQ(icon.AnimateIcons(), nullptr);
    EXPECT_EQ(icon.AnimateRate(), 500);
    EXPECT_TRUE(icon.AutoPopup());
    EXPECT_TRUE(icon.Enabled());
    EXPECT_TRUE(icon.Icon()->Empty());
    EXPECT_EQ(icon.LBPopupMenu(), nullptr);
    EXPECT_EQ(icon.RBPopupMenu(), nullptr);
    EXPECT_EQ(icon.TipHelp(), "TipHelp");
    EXPECT_FALSE(icon.Visible());
    EXPECT_FALSE(icon.Registered());
    // Creating an icon alone sends nothing to the shell; that starts with SetVisible.
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(TrayIconTest, IdsFollowTheLastLiveIcon)
{
    auto* first = new TTrayIcon(form);
    auto* second = new TTrayIcon(form);
    auto* third = new TTrayIcon(form);
    EXPECT_EQ(first->IconId(), 1);
    EXPECT_EQ(second->IconId(), 2);
    EXPECT_EQ(third->IconId(), 3);

    // With 3 gone the last live icon is 2, so the next one gets 3 again.
    delete third;
    third = new TTrayIcon(form);
    EXPECT_EQ(third->IconId(), 3);

    // A gap in the middle is not filled: the last live icon is still 3, so the next gets 4 and id
    // 2 stays unused.
    delete second;
    auto* fourth = new TTrayIcon(form);
    EXPECT_EQ(fourth->IconId(), 4);
    // The list is searched by the id written as decimal text.
    EXPECT_EQ(TrayIconList.Find("2"), nullptr);
    EXPECT_EQ(TrayIconList.Find("4"), fourth);
}

TEST_F(TrayIconTest, HundredAndFirstIconFailsAndTheOthersKeepWorking)
{
    std::vector<TTrayIcon*> icons;
    for (int i = 0; i < 100; ++i)
        icons.push_back(new TTrayIcon(form));
    // Taken before the failing construction, to show that the form does not keep a half-made
    // component.
    const int components = form->ComponentCount();

    try {
        new TTrayIcon(form);
        ADD_FAILURE() << "the 101st tray icon was created";
    } catch (const ENotifyIconError& error) {
        EXPECT_EQ(error.Message(), NotifyIconErrorText());
    }
    EXPECT_EQ(TrayIconList.Count(), 100);
    EXPECT_EQ(form->ComponentCount(), components);

    // An icon from the middle of the list shows that the refused one disturbed neither the list
    // nor the calls to the shell.
    TTrayIcon* icon = icons[49];
    icon->SetVisible(true);
    EXPECT_TRUE(icon->Registered());
    icon->SetTipHelp("still working");
    ASSERT_EQ(shell.Count(NIM_MODIFY), 1);
    EXPECT_TRUE(shell.calls.back().result);

    // A freed place can be taken again.
    delete icons[0];
    auto* again = new TTrayIcon(form);
    // The limit applies to the number of live icons, not to the id. Icon 100 is still the last
    // one, so the new icon gets 101 although the first place was freed.
    EXPECT_EQ(again->IconId(), 101);
}

TEST_F(TrayIconTest, RecordGivenToTheShell)
{
    auto* icon = new TTrayIcon(form);
    auto* other = new TTrayIcon(form);
    // Shown first, so that the last recorded call belongs to the icon with id 1 and the first to
    // id 2.
    other->SetVisible(true);
    icon->SetVisible(true);
    ASSERT_EQ(shell.Count(NIM_ADD), 2);
    // A reference into the vector of calls. It holds only until the next shell call or the clear
    // further down.
    const NOTIFYICONDATAW& data = shell.calls.back().data;
    // The record of Windows 2000, whose tip holds 128 characters, in this build's layout.
    EXPECT_EQ(data.cbSize, sizeof(void*) == 8 ? 952u : 936u);
    EXPECT_EQ(data.uID, 1u);
    EXPECT_EQ(data.uCallbackMessage, 0x4C8u);
    EXPECT_EQ(data.uFlags, UINT{NIF_MESSAGE | NIF_ICON | NIF_TIP});
    EXPECT_STREQ(data.szTip, L"TipHelp");
    // Neither the icon nor the form has a picture here, so the application's is used.
    EXPECT_EQ(data.hIcon, Application->Icon()->Handle());
    // One hidden, zero-size child of the owner form serves every icon.
    EXPECT_EQ(data.hWnd, shell.calls.front().data.hWnd);
    HWND window = data.hWnd;
    ASSERT_EQ(window, CallbackWindow->Handle());
    EXPECT_EQ(GetParent(window), form->Handle());
    EXPECT_EQ(FindWindowExA(form->Handle(), nullptr, "TCallbackWindow", nullptr), window);
    // Searching on after the first match finds nothing, which proves there is a single callback
    // window for both icons.
    EXPECT_EQ(FindWindowExA(form->Handle(), window, "TCallbackWindow", nullptr), nullptr);
    EXPECT_FALSE(IsWindowVisible(window));
    RECT bounds{};
    GetWindowRect(window, &bounds);
    EXPECT_EQ(bounds.right - bounds.left, 0);
    EXPECT_EQ(bounds.bottom - bounds.top, 0);

    shell.calls.clear();
    // The icon is still visible, so its destruction has to withdraw it from the shell.
    delete icon;
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].action, DWORD{NIM_DELETE});
    EXPECT_EQ(shell.calls[0].data.uID, 1u);
}

TEST_F(TrayIconTest, TipIsCutTo127CharactersAndOnlyChangesAreSent)
{
    TTrayIcon* icon = VisibleIcon();
    shell.calls.clear();

    // The tip field holds 128 characters including the terminating null, which leaves 127 of these
    // 130.
    const std::string tooLong(130, 'a');
    icon->SetTipHelp(tooLong);
    EXPECT_EQ(icon->TipHelp(), std::string(127, 'a'));
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].action, DWORD{NIM_MODIFY});
    EXPECT_EQ(std::wstring(shell.calls[0].data.szTip), std::wstring(127, L'a'));
    EXPECT_EQ(shell.calls[0].data.uFlags, UINT{NIF_MESSAGE | NIF_ICON | NIF_TIP});

    // The same first 127 characters: nothing changes, nothing is sent.
    icon->SetTipHelp(std::string(127, 'a') + "different tail");
    // The new text is compared after cutting. Both texts come down to the same 127 letters, so no
    // call is made.
    EXPECT_EQ(shell.calls.size(), 1u);

    // Japanese characters count one each; one outside the basic plane (two units) is never cut
    // in half; lines stay lines.
    std::string japanese = "QIM\n";
    // The four units of "QIM\n" and 122 characters make 126. The emoji needs two more, 128 in all,
    // so it is dropped whole and the tip ends at 126, one short of the limit.
    for (int i = 0; i < 122; ++i)
        japanese += Utf8(u8"あ");
    icon->SetTipHelp(japanese + Utf8(u8"😀"));
    EXPECT_EQ(icon->TipHelp(), japanese);
    ASSERT_EQ(shell.calls.size(), 2u);
    EXPECT_EQ(std::wstring(shell.calls[1].data.szTip), Wide(japanese));

    icon->SetTipHelp("");
    ASSERT_EQ(shell.calls.size(), 3u);
    // An empty tip is sent without NIF_TIP, not as a tip with no text.
    EXPECT_EQ(shell.calls[2].data.uFlags, UINT{NIF_MESSAGE | NIF_ICON});
    EXPECT_STREQ(shell.calls[2].data.szTip, L"");
}

TEST_F(TrayIconTest, PictureFallsBackToOwnerFormThenApplication)
{
    auto* icon = new TTrayIcon(form);
    HICON application = Application->Icon()->Handle();
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(icon->CurrentIconHandle(), application);

    // Changes the form's picture while the tray icon is hidden; only the choice of picture is
    // checked here, not a shell call.
    form->Icon()->LoadFromResourceName(GetModuleHandleA(nullptr), "MAINICON", 16);
    EXPECT_EQ(icon->CurrentIconHandle(), form->Icon()->Handle());

    TIcon own;
    own.LoadFromResourceName(GetModuleHandleA(nullptr), "MAINICON", 32);
    icon->SetVisible(true);
    shell.calls.clear();
    icon->SetIcon(&own);
    ASSERT_NE(icon->Icon()->Handle(), nullptr);
    // The local TIcon is destroyed at the end of the test while the tray icon lives on until
    // TearDown, so sharing the handle would leave it with a dead one.
    EXPECT_NE(icon->Icon()->Handle(), own.Handle()) << "the picture is copied, not shared";
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].action, DWORD{NIM_MODIFY});
    EXPECT_EQ(shell.calls[0].data.hIcon, icon->Icon()->Handle());

    // Clearing the own picture shows the form's again.
    icon->SetIcon(nullptr);
    EXPECT_TRUE(icon->Icon()->Empty());
    ASSERT_EQ(shell.calls.size(), 2u);
    EXPECT_EQ(shell.calls[1].data.hIcon, form->Icon()->Handle());
}

// Clears the application's icon for one test and gives it back afterwards.
class ApplicationIconCleared {
public:
    ApplicationIconCleared()
    {
        // The copy must be made before the handle is cleared, or there would be nothing to give
        // back.
        saved_.Assign(Application->Icon());
        Application->Icon()->SetHandle(IconHandle{});
    }
    // Done in the destructor so the icon comes back even if an assertion leaves the test early.
    ~ApplicationIconCleared() { Application->Icon()->Assign(&saved_); }
    ApplicationIconCleared(const ApplicationIconCleared&) = delete;
    ApplicationIconCleared& operator=(const ApplicationIconCleared&) = delete;

private:
    TIcon saved_;
};

TEST_F(TrayIconTest, NoPictureAnywhereLeavesIconHidden)
{
    auto* icon = new TTrayIcon(form);
    {
        ApplicationIconCleared cleared;
        EXPECT_EQ(icon->CurrentIconHandle(), nullptr);
        EXPECT_NO_THROW(icon->SetVisible(true));
        // Without any picture the request to show is dropped quietly: no exception, no shell call,
        // and Visible is false again.
        EXPECT_FALSE(icon->Visible());
        EXPECT_TRUE(shell.calls.empty());
    }
    // Other tests fall back to the application's icon, so its return is checked here.
    ASSERT_NE(Application->Icon()->Handle(), nullptr);
}

TEST_F(TrayIconTest, ShellFailures)
{
    auto* icon = new TTrayIcon(form);

    // A failed add: the error reaches the caller, Visible stays, and hiding calls nothing.
    shell.failing = NIM_ADD;
    try {
        icon->SetVisible(true);
        ADD_FAILURE() << "a failed NIM_ADD raised nothing";
    } catch (const ENotifyIconError& error) {
        EXPECT_EQ(error.Message(), NotifyIconErrorText());
    }
    // Visible holds what was asked for, Registered what the shell accepted. After a failed add the
    // two differ.
    EXPECT_TRUE(icon->Visible());
    EXPECT_FALSE(icon->Registered());
    shell.calls.clear();
    icon->SetVisible(false);
    // An icon that was never registered needs no delete, so hiding it sends nothing.
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_FALSE(icon->Visible());

    // Hiding and showing again tries again.
    shell.failing = ~DWORD{0};
    icon->SetVisible(true);
    EXPECT_TRUE(icon->Registered());

    shell.failing = NIM_MODIFY;
    EXPECT_THROW(icon->SetTipHelp("changed"), ENotifyIconError);
    EXPECT_TRUE(icon->Registered());
    // The new tip is stored even though the shell refused it; the exception does not undo the
    // change.
    EXPECT_EQ(icon->TipHelp(), "changed");

    // The result of a delete is not looked at.
    shell.failing = NIM_DELETE;
    EXPECT_NO_THROW(icon->SetVisible(false));
    EXPECT_FALSE(icon->Registered());
}

// A form whose layout makes one tray icon; the layout body runs between ReadState and Loaded.
class TLayoutForm : public TForm {
public:
    // Follows the order of a real layout: begin, create, ReadState, set properties, end. The
    // callback runs inside the constructor, so its argument only has to live that long.
    explicit TLayoutForm(const std::function<void(TTrayIcon*)>& Layout) : TForm(nullptr)
    {
        BeginLayout();
        Tray = new TTrayIcon(this);
        Tray->ReadState();
        Layout(Tray);
        // Read before EndLayout, to tell calls made while properties are being set from the one
        // made at the end.
        callsDuringLayout = shell.calls.size();
        EndLayout();
    }
    TTrayIcon* Tray;
    size_t callsDuringLayout = 0;
};

TEST_F(TrayIconTest, LayoutEmptiesTipOnceAndRegistersOnceAtTheEnd)
{
    {
        TLayoutForm layout([](TTrayIcon* Tray) { Tray->SetVisible(true); });
        EXPECT_EQ(layout.callsDuringLayout, 0u);
        ASSERT_EQ(shell.calls.size(), 1u);
        EXPECT_EQ(shell.calls[0].action, DWORD{NIM_ADD});
        EXPECT_TRUE(layout.Tray->Registered());
        // ReadState replaced the default "TipHelp" with an empty tip, so a layout that sets no tip
        // gets none; the flags below leave out NIF_TIP accordingly.
        EXPECT_EQ(layout.Tray->TipHelp(), "");
        EXPECT_EQ(shell.calls[0].data.uFlags, UINT{NIF_MESSAGE | NIF_ICON});
    }
    shell.calls.clear();
    {
        // A second layout applied in turn does not empty the tip again.
        TLayoutForm layout([](TTrayIcon* Tray) {
            Tray->SetTipHelp("QIM");
            Tray->ReadState();
        });
        EXPECT_EQ(layout.Tray->TipHelp(), "QIM");
        EXPECT_FALSE(layout.Tray->Registered());
        EXPECT_TRUE(shell.calls.empty());
    }
}

// Owns its components in design mode.
class TDesigner : public TComponent {
public:
    // Set in the constructor, so the mode is already on when the first component is created with
    // this owner.
    TDesigner() : TComponent(nullptr) { SetDesigning(true); }
};

TEST_F(TrayIconTest, DesignModeNeverTalksToTheShell)
{
    TDesigner designer;
    auto* icon = new TTrayIcon(&designer);
    icon->SetVisible(true);
    icon->SetTipHelp("design");
    // The property keeps its value in design mode, but neither a registration nor a callback
    // window follows from it.
    EXPECT_TRUE(icon->Visible());
    EXPECT_FALSE(icon->Registered());
    EXPECT_EQ(CallbackWindow, nullptr);
    // Deleted before the last check, so that destruction is also shown to make no shell call.
    delete icon;
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(TrayIconTest, ReferencesAreClearedWhenTheirComponentsGo)
{
    auto* icon = new TTrayIcon(form);
    auto* menu = new TPopupMenu(form);
    auto* images = new TImageList(form);
    icon->SetLBPopupMenu(menu);
    // The same menu serves both buttons, so one deletion has to clear two references.
    icon->SetRBPopupMenu(menu);
    icon->SetAnimateIcons(images);
    delete menu;
    EXPECT_EQ(icon->LBPopupMenu(), nullptr);
    EXPECT_EQ(icon->RBPopupMenu(), nullptr);
    delete images;
    EXPECT_EQ(icon->AnimateIcons(), nullptr);

    icon->SetAnimateRate(20);
    // A rate below 100 is raised to 100, as 20 is here; 250 further down is kept as given.
    EXPECT_EQ(icon->AnimateRate(), 100);
    icon->SetAnimateRate(250);
    EXPECT_EQ(icon->AnimateRate(), 250);
}

TEST_F(TrayIconTest, IconWithoutOwnerUsesMessageOnlyCallbackWindow)
{
    // No form owns this icon, so the test must delete it itself.
    auto* icon = new TTrayIcon(nullptr);
    EventLog log;
    log.Attach(icon, false, false);
    icon->SetVisible(true);
    ASSERT_TRUE(icon->Registered());
    EXPECT_EQ(CallbackWindow->Owner(), Application);
    // Searching below HWND_MESSAGE finds only message-only windows, so a match proves the kind of
    // window.
    EXPECT_EQ(FindWindowExA(HWND_MESSAGE, nullptr, "TCallbackWindow", nullptr),
              CallbackWindow->Handle());
    SendCallbacks(icon, {WM_MOUSEMOVE});
    EXPECT_EQ(log.entries, Entries({"move []"}));
    delete icon;
    // This window belongs to the application and does not go with the form. It is deleted by hand,
    // after its icon, because TearDown expects none to be left.
    delete CallbackWindow;
}

// ---- Callback messages

TEST_F(TrayIconTest, MouseMessagesRaiseTheirEvents)
{
    // A null expected text means that the message raises no event.
    struct Case {
        UINT message;
        const char* expected;
    };
    const Case cases[] = {
        {WM_MOUSEMOVE, "move []"},
        {WM_LBUTTONDOWN, "down left [L]"},
        {WM_LBUTTONUP, "up left [L]"},
        {WM_LBUTTONDBLCLK, "dblclick"},
        {WM_RBUTTONDOWN, "down right [R]"},
        {WM_RBUTTONUP, "up right [R]"},
        {WM_RBUTTONDBLCLK, nullptr},
        {WM_MBUTTONDOWN, "down middle [M]"},
        {WM_MBUTTONUP, "up middle [M]"},
        {WM_MBUTTONDBLCLK, nullptr},
        {WM_KEYDOWN, nullptr},
    };
    TTrayIcon* icon = VisibleIcon();
    EventLog log;
    log.Attach(icon, false, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        log.entries.clear();
        EXPECT_EQ(SendCallback(icon->IconId(), c.message), 0);
        if (c.expected)
            EXPECT_EQ(log.entries, Entries({c.expected}));
        else
            EXPECT_TRUE(log.entries.empty());
        // The current icon is noted even for messages that raise nothing, such as WM_KEYDOWN.
        EXPECT_EQ(CallbackWindow->CurrentTrayIcon(), icon);
    }
}

TEST_F(TrayIconTest, UnknownIdsAreIgnored)
{
    TTrayIcon* icon = VisibleIcon();
    EventLog log;
    // Every handler is attached and a right menu is set, so any reaction to an unknown id would
    // leave a trace.
    log.Attach(icon, true, true);
    auto* menu = new TRecordingPopup(form);
    icon->SetRBPopupMenu(menu);
    SendCallback(99, WM_LBUTTONDBLCLK);
    SendCallback(99, WM_RBUTTONDOWN);
    // Only the low 32 bits would match the icon's id.
    SendMessageA(CallbackWindow->Handle(), TrayCallbackMessage, (WPARAM{1} << 32) | 1,
                 WM_LBUTTONDBLCLK);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_TRUE(menu->shown.empty());
    // No message has named a known icon yet, so there is still no current one.
    EXPECT_EQ(CallbackWindow->CurrentTrayIcon(), nullptr);
}

TEST_F(TrayIconTest, ButtonDownShowsMenuOrRaisesMouseDown)
{
    // A menu opens only if auto popup is on and the pressed button has a menu of its own. In the
    // other cases OnMouseDown is raised instead, never both.
    struct Case {
        const char* name;
        UINT message;
        bool leftMenu;
        bool rightMenu;
        bool autoPopup;
        int leftShown;
        int rightShown;
        const char* event;
    };
    const Case cases[] = {
        {"right with menu", WM_RBUTTONDOWN, false, true, true, 0, 1, nullptr},
        {"left with menu", WM_LBUTTONDOWN, true, false, true, 1, 0, nullptr},
        {"right, auto popup off", WM_RBUTTONDOWN, true, true, false, 0, 0, "down right [R]"},
        {"left, auto popup off", WM_LBUTTONDOWN, true, true, false, 0, 0, "down left [L]"},
        {"right, only a left menu", WM_RBUTTONDOWN, true, false, true, 0, 0, "down right [R]"},
        {"left, only a right menu", WM_LBUTTONDOWN, false, true, true, 0, 0, "down left [L]"},
    };
    TTrayIcon* icon = VisibleIcon();
    EventLog log;
    log.Attach(icon, false, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New menus for each case, so the counts start at zero. Deleting them at the end of the
        // round also clears the icon's references.
        auto* left = new TRecordingPopup(form);
        auto* right = new TRecordingPopup(form);
        icon->SetLBPopupMenu(c.leftMenu ? left : nullptr);
        icon->SetRBPopupMenu(c.rightMenu ? right : nullptr);
        icon->SetAutoPopup(c.autoPopup);
        log.entries.clear();
        SendCallback(icon->IconId(), c.message);
        EXPECT_EQ(static_cast<int>(left->shown.size()), c.leftShown);
        EXPECT_EQ(static_cast<int>(right->shown.size()), c.rightShown);
        POINT cursor{};
        GetCursorPos(&cursor);
        for (const TRecordingPopup* menu : {left, right})
            for (POINT at : menu->shown) {
                EXPECT_EQ(at.x, cursor.x);
                EXPECT_EQ(at.y, cursor.y);
            }
        if (c.event)
            EXPECT_EQ(log.entries, Entries({c.event}));
        else
            EXPECT_TRUE(log.entries.empty());
        delete left;
        delete right;
    }
}

TEST_F(TrayIconTest, MenuWaitsForPendingMessagesAndSurvivesWhatTheyDo)
{
    // A second form whose close request, posted before the button-down, stands for any pending
    // message; what its handler does is up to each case.
    TForm other(nullptr);
    std::function<void()> onClose;
    other.OnClose = [&](TObject*, TCloseAction& Action) {
        // Keeps the form open, since it is needed for a second close request below.
        Action = caNone;
        onClose();
    };
    TTrayIcon* icon = VisibleIcon();
    auto* menu = new TRecordingPopup(form);
    icon->SetRBPopupMenu(menu);

    bool closed = false;
    bool closedBeforeMenu = false;
    onClose = [&] { closed = true; };
    // Copies the flag at the moment the menu is shown; checking it after the call could not tell
    // which came first.
    menu->OnShown = [&] { closedBeforeMenu = closed; };
    // Posted, not sent, so it waits in the queue until handling the button-down runs pending
    // messages.
    PostMessageA(other.Handle(), WM_CLOSE, 0, 0);
    SendCallback(icon->IconId(), WM_RBUTTONDOWN);
    EXPECT_EQ(menu->shown.size(), 1u);
    EXPECT_TRUE(closedBeforeMenu);

    // The icon goes while pending messages run: no menu, nothing touched.
    const int id = icon->IconId();
    // Destroys the icon in the middle of handling its own button-down. The handler must look for
    // the icon again before it goes on to the menu.
    onClose = [&] { delete icon; };
    PostMessageA(other.Handle(), WM_CLOSE, 0, 0);
    SendCallback(id, WM_RBUTTONDOWN);
    EXPECT_EQ(TrayIconList.Find(IdKey(id)), nullptr);
    EXPECT_EQ(menu->shown.size(), 1u);
}

// Closes the open menu of this process from a timer, noting that it was on screen.
struct MenuCloser {
    // Static because a timer callback gets no pointer to test data. The test resets it before use.
    static inline bool sawMenu = false;
    static void CALLBACK Close(HWND, UINT, UINT_PTR, DWORD)
    {
        // "#32768" is the system's window class for menus.
        if (FindProcessWindow(GetCurrentProcessId(), "#32768"))
            sawMenu = true;
        EndMenu();
    }
};

TEST_F(TrayIconTest, RightButtonDownOpensTheRealMenu)
{
    TTrayIcon* icon = VisibleIcon();
    EventLog log;
    log.Attach(icon, false, false);
    auto* menu = new TPopupMenu(form);
    auto* item = new TMenuItem(menu);
    item->SetCaption("Item");
    menu->Items()->Add(item);
    int popups = 0;
    menu->OnPopup = [&](TObject*) { ++popups; };
    icon->SetRBPopupMenu(menu);

    MenuCloser::sawMenu = false;
    // SendCallback does not return while the menu is open, so the menu's own message loop has to
    // run this timer. It repeats every 200 ms until killed, so a menu that opens late is closed as
    // well.
    const UINT_PTR timer = SetTimer(nullptr, 0, 200, &MenuCloser::Close);
    ASSERT_NE(timer, 0u);
    SendCallback(icon->IconId(), WM_RBUTTONDOWN);
    KillTimer(nullptr, timer);

    EXPECT_EQ(popups, 1);
    EXPECT_TRUE(MenuCloser::sawMenu);
    // OnMouseDown has a handler but stays silent, because the menu took the button-down.
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(TrayIconTest, LeftClicksAreTimedAgainstDoubleClicks)
{
    // Rows give the messages sent and the entries expected after the wait. In the last row a
    // second press arrives within the wait without a double-click message, and no click is
    // reported at all.
    struct Case {
        const char* name;
        std::vector<UINT> messages;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"single click", {WM_LBUTTONDOWN, WM_LBUTTONUP}, Entries({"click"})},
        {"double click",
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP},
         Entries({"dblclick"})},
        {"two slow clicks within one wait",
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP},
         {}},
    };
    TTrayIcon* icon = VisibleIcon();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventLog log;
        // Replaces the handlers of the round before, which point to a log that no longer exists.
        log.Attach(icon, true, false);
        // Removed so that the entries hold only clicks and double clicks.
        icon->OnMouseDown = nullptr;
        SendCallbacks(icon, c.messages);
        const auto released = std::chrono::steady_clock::now();
        // Nothing is reported before the double-click time has passed.
        EXPECT_EQ(std::count(log.entries.begin(), log.entries.end(), "click"), 0);
        WaitPastClickWait();
        EXPECT_EQ(log.entries, c.expected);
        for (auto clicked : log.clickTimes)
            EXPECT_GE(clicked - released, std::chrono::milliseconds(GetDoubleClickTime()));
    }
}

TEST_F(TrayIconTest, MouseUpHandlerReplacesClicks)
{
    TTrayIcon* icon = VisibleIcon();
    EventLog log;
    log.Attach(icon, true, true);
    icon->OnMouseDown = nullptr;
    SendCallbacks(icon, {WM_LBUTTONDOWN, WM_LBUTTONUP});
    WaitPastClickWait();
    // Both OnMouseUp and OnClick have handlers, yet only the release is reported, even after the
    // wait.
    EXPECT_EQ(log.entries, Entries({"up left [L]"}));

    log.entries.clear();
    SendCallbacks(icon, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP});
    WaitPastClickWait();
    EXPECT_EQ(log.entries, Entries({"up left [L]", "dblclick", "up left [L]"}));
}

TEST_F(TrayIconTest, DisabledIconIgnoresEverything)
{
    TTrayIcon* icon = VisibleIcon();
    EventLog log;
    log.Attach(icon, true, true);
    auto* menu = new TRecordingPopup(form);
    icon->SetLBPopupMenu(menu);
    icon->SetRBPopupMenu(menu);
    icon->SetEnabled(false);
    SendCallbacks(icon, {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                         WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP});
    // With an OnMouseUp handler no click would be timed in any case. Taking it away shows that
    // being disabled also stops OnClick.
    icon->OnMouseUp = nullptr;
    SendCallbacks(icon, {WM_LBUTTONDOWN, WM_LBUTTONUP});
    WaitPastClickWait();
    EXPECT_TRUE(log.entries.empty());
    EXPECT_TRUE(menu->shown.empty());
    // The message still names the icon of the last message.
    EXPECT_EQ(CallbackWindow->CurrentTrayIcon(), icon);
}

TEST_F(TrayIconTest, DisablingDropsAClickBeingTimed)
{
    TTrayIcon* icon = VisibleIcon();
    EventLog log;
    log.Attach(icon, true, false);
    icon->OnMouseDown = nullptr;
    SendCallbacks(icon, {WM_LBUTTONDOWN, WM_LBUTTONUP});
    // Switched off and on again while the wait runs. The icon is enabled when the wait ends, so a
    // check at that moment alone would let the click through.
    icon->SetEnabled(false);
    icon->SetEnabled(true);
    WaitPastClickWait();
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(TrayIconTest, WaitEndingAfterIconOrCallbackWindowIsGoneTouchesNothing)
{
    int clicks = 0;
    auto* icon = VisibleIcon();
    icon->OnClick = [&](TObject*) { ++clicks; };
    SendCallbacks(icon, {WM_LBUTTONDOWN, WM_LBUTTONUP});
    delete icon;
    // The callback window must not keep a pointer to a deleted icon.
    EXPECT_EQ(CallbackWindow->CurrentTrayIcon(), nullptr);
    WaitPastClickWait();
    EXPECT_EQ(clicks, 0);

    // The whole form, callback window included, goes while a wait runs.
    icon = VisibleIcon();
    icon->OnClick = [&](TObject*) { ++clicks; };
    SendCallbacks(icon, {WM_LBUTTONDOWN, WM_LBUTTONUP});
    // Takes the icon and the callback window along while the click wait is still running.
    delete form;
    EXPECT_EQ(CallbackWindow, nullptr);
    // Stored in the member at once, because TearDown deletes whatever it points to.
    form = new TForm(nullptr);
    // Ids start again, so this icon has id 1 like the one just destroyed. The old wait must not
    // pass its click on to it.
    icon = VisibleIcon();
    icon->OnClick = [&](TObject*) { ++clicks; };
    WaitPastClickWait();
    EXPECT_EQ(clicks, 0);

    // The new callback window works as before.
    SendCallbacks(icon, {WM_LBUTTONDOWN, WM_LBUTTONUP});
    EXPECT_TRUE(PumpUntil([&] { return clicks == 1; }, 10s));
}

TEST_F(TrayIconTest, IconFollowsTheCallbackWindowWhenTheFormIsRecreated)
{
    TTrayIcon* icon = VisibleIcon();
    EventLog log;
    log.Attach(icon, false, false);
    const HWND before = CallbackWindow->Handle();

    // Hidden before the window is recreated and shown afterwards, so the new registration carries
    // the handle valid at that time.
    icon->SetVisible(false);
    form->RecreateWnd();
    icon->SetVisible(true);

    ASSERT_TRUE(icon->Registered());
    const NOTIFYICONDATAW& added = shell.calls.back().data;
    ASSERT_EQ(shell.calls.back().action, DWORD{NIM_ADD});
    EXPECT_EQ(added.hWnd, CallbackWindow->Handle());
    EXPECT_EQ(GetParent(added.hWnd), form->Handle());
    // Passes if the old window is gone or if its handle is the one now registered; a second live
    // window would fail.
    EXPECT_FALSE(IsWindow(before) && before != added.hWnd);
    // Sent to the handle given to the shell, not through SendCallback, to prove that this very
    // handle reaches the icon.
    SendMessageA(added.hWnd, TrayCallbackMessage, icon->IconId(), WM_RBUTTONDOWN);
    EXPECT_EQ(log.entries, Entries({"down right [R]"}));
}

TEST_F(TrayIconTest, ShellRestartAddsTheVisibleIconsAgain)
{
    TTrayIcon* shown = VisibleIcon();
    auto* hidden = new TTrayIcon(form);
    auto* refused = new TTrayIcon(form);
    shell.failing = NIM_ADD;
    // Leaves an icon that is visible but not registered; a shell restart gives it another chance.
    EXPECT_THROW(refused->SetVisible(true), ENotifyIconError);
    shell.failing = ~DWORD{0};
    // The shell restarts with an empty notification area.
    const auto added = std::find_if(shell.calls.begin(), shell.calls.end(), [&](const auto& call) {
        return call.action == DWORD{NIM_ADD} && call.data.uID == UINT(shown->IconId());
    });
    ASSERT_NE(added, shell.calls.end());
    // A copy, because the recorded calls are cleared below and this record is used once more
    // later.
    NOTIFYICONDATAW data = added->data;
    // Removes the icon without telling the component, which still takes itself for registered,
    // just as after a real restart.
    RecordingShell(NIM_DELETE, &data);
    shell.calls.clear();

    std::vector<std::string> errors;
    Application->OnException = [&](TObject*, const std::string& message) {
        errors.push_back(message);
    };
    const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    ASSERT_NE(taskbarCreated, 0u);
    PostMessageA(HWND_BROADCAST, taskbarCreated, 0, 0);
    // Two adds are expected: the icon that was shown and the one refused earlier. The hidden one
    // gets none.
    EXPECT_TRUE(PumpUntil([&] { return shell.Count(NIM_ADD) == 2; }, 5s));
    EXPECT_TRUE(shown->Registered());
    EXPECT_TRUE(refused->Registered());
    EXPECT_FALSE(hidden->Registered());
    EXPECT_FALSE(hidden->Visible());
    std::set<UINT> ids;
    for (const auto& call : shell.calls)
        ids.insert(call.data.uID);
    EXPECT_EQ(ids, (std::set<UINT>{UINT(shown->IconId()), UINT(refused->IconId())}));

    // A shell that refuses them again: each refusal is shown, and the icons wait for the next.
    RecordingShell(NIM_DELETE, &data);
    for (const auto& call : shell.calls)
        if (call.data.uID == UINT(refused->IconId())) {
            // Copied, and the loop is left right after the call, because RecordingShell appends to
            // the vector being walked and may move its contents.
            NOTIFYICONDATAW other = call.data;
            RecordingShell(NIM_DELETE, &other);
            break;
        }
    shell.failing = NIM_ADD;
    // Sent, not posted, so both refusals have been reported before the handler is taken off in the
    // next statement.
    SendMessageA(Application->Handle(), taskbarCreated, 0, 0);
    Application->OnException = nullptr;
    shell.failing = ~DWORD{0};
    EXPECT_EQ(errors, (std::vector<std::string>(2, NotifyIconErrorText())));
    EXPECT_TRUE(shown->Visible());
    // The failed add clears Registered even for an icon that was registered before, while Visible
    // stays true.
    EXPECT_FALSE(shown->Registered());
    EXPECT_FALSE(refused->Registered());
}

TEST_F(TrayIconTest, ShellRestartWhileTheIconIsStillThereKeepsOneIcon)
{
    // Any program may broadcast the message while the shell still shows the icon.
    TTrayIcon* icon = VisibleIcon();
    std::vector<std::string> errors;
    Application->OnException = [&](TObject*, const std::string& message) {
        errors.push_back(message);
    };
    shell.calls.clear();
    PostMessageA(HWND_BROADCAST, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return shell.Count(NIM_ADD) == 1; }, 5s));
    // Leaves another 200 ms for a late error to arrive. The result is ignored, since running into
    // the timeout is the expected outcome.
    PumpUntil([&] { return !errors.empty(); }, 200ms);
    // The handler refers to a local vector, so it must be removed before the test ends.
    Application->OnException = nullptr;

    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_TRUE(icon->Registered());
    // The set follows the shell's real answers: one entry means the icon is neither lost nor
    // doubled.
    EXPECT_EQ(shell.registered.size(), 1u);
    icon->SetVisible(false);
    EXPECT_TRUE(shell.registered.empty()) << "hiding removes it from the shell";
}

} // namespace
