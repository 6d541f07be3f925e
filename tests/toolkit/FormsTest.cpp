// Forms: modal showing and closing, the keyboard of a modal form, centring on the screen.
#include "support/ImportHook.h"
#include "support/QimTest.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Forms.h"
#include "toolkit/Spin.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks forms through the real windows they create and the Win32 calls that report on them. Most
// tests share a fixture with one shown form and one hidden dialog. Since ShowModal blocks, a test
// queues its steps first; they run inside the modal loop, record what they see in local variables
// and end the loop by setting a result or closing the dialog. The expectations then run once
// ShowModal has returned. The last two tests build their own forms and check the bounds kept by a
// minimised window and the layout size across DPI changes.
class ModalFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        owner = new TForm(Application);
        owner->SetBorderStyle(bsNone);
        owner->Show();
        dialog = new TForm(Application);
        dialog->SetBorderStyle(bsDialog);
    }
    void TearDown() override
    {
        // Both forms go after each test, so that no leftover window is among those the next test's
        // ShowModal has to disable.
        delete dialog;
        delete owner;
    }
    // Runs `step` on the GUI thread once the modal loop is running.
    void Later(std::function<void()> step)
    {
        pending = std::move(step);
        // A timer without a window is delivered by the thread's message loop, so the call has to
        // come before ShowModal, whose loop then dispatches it.
        SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR id, DWORD) {
            // SetTimer repeats until killed. Killing it before the step runs keeps the step to a
            // single run, even if it pumps messages itself.
            KillTimer(nullptr, id);
            pending();
        });
    }

    TForm* owner = nullptr;
    TForm* dialog = nullptr;
    // Static because a timer callback is a plain function pointer and its lambda can capture
    // nothing. There is one slot: a second Later before the first has fired would replace its
    // step.
    static inline std::function<void()> pending;
};

} // namespace

TEST_F(ModalFormTest, DisablesTheOtherWindowsUntilTheResultIsSet)
{
    // Both flags start at the opposite of what is expected, so a step that did not run fails the
    // test.
    bool ownerEnabledDuring = true;
    bool dialogVisibleDuring = false;
    Later([&] {
        ownerEnabledDuring = IsWindowEnabled(owner->Handle()) != FALSE;
        dialogVisibleDuring = IsWindowVisible(dialog->Handle()) != FALSE;
        dialog->SetModalResult(mrOk);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_FALSE(ownerEnabledDuring);
    EXPECT_TRUE(dialogVisibleDuring);
    EXPECT_TRUE(IsWindowEnabled(owner->Handle()));
    EXPECT_FALSE(IsWindowVisible(dialog->Handle()));
    EXPECT_FALSE(dialog->Visible());
}

int visibilityChecks = 0;

// Fails the second window check: the enumeration has found one window by then.
BOOL WINAPI FailingIsWindowVisible(HWND window)
{
    // The first call answers truthfully, the second throws, and later calls are truthful again
    // because the count has passed 2.
    if (++visibilityChecks == 2)
        throw Exception("no more windows");
    return IsWindowVisible(window);
}

TEST_F(ModalFormTest, AFailureWhileFindingTheWindowsIsRaisedWithEveryWindowEnabled)
{
    // A second visible form beside the owner, so that one window can already have been found when
    // the check of another fails.
    auto* other = new TForm(Application);
    other->SetBorderStyle(bsNone);
    other->Show();
    std::vector<std::string> shown;
    // Records any message that goes to the application's handler; the list has to stay empty,
    // since the exception belongs to ShowModal's caller.
    Application->OnException = [&](TObject*, const std::string& message) {
        shown.push_back(message);
    };
    // Ends a showing that went on regardless.
    dialog->OnShow = [&](TObject*) { PostMessageA(dialog->Handle(), WM_CLOSE, 0, 0); };
    {
        // The count is global, so it is reset before the hook goes in. The block ends the hook
        // before the visibility check and the second showing below.
        visibilityChecks = 0;
        ImportHook hook("user32.dll", "IsWindowVisible", &FailingIsWindowVisible);
        ASSERT_NE(hook.Original(), nullptr);
        EXPECT_THROW(dialog->ShowModal(), Exception);
    }
    // Application outlives this test and the handler refers to the local list, so it is detached
    // before that list goes away.
    Application->OnException = nullptr;
    dialog->OnShow = nullptr;
    EXPECT_EQ(shown, std::vector<std::string>{}) << "raised to the caller, not shown half way";
    EXPECT_TRUE(IsWindowEnabled(owner->Handle()));
    EXPECT_TRUE(IsWindowEnabled(other->Handle()));
    EXPECT_FALSE(IsWindowVisible(dialog->Handle()));

    // Nothing is left behind: the next showing is modal over both windows.
    bool othersEnabledDuring = true;
    Later([&] {
        othersEnabledDuring = IsWindowEnabled(owner->Handle()) || IsWindowEnabled(other->Handle());
        dialog->SetModalResult(mrOk);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_FALSE(othersEnabledDuring);
    // TearDown knows only the owner and the dialog.
    delete other;
}

TEST_F(ModalFormTest, ClosingAModalFormCancelsIt)
{
    int closes = 0;
    dialog->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    Later([&] { PostMessageA(dialog->Handle(), WM_CLOSE, 0, 0); });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(closes, 0) << "a modal form's close only sets the result";
    EXPECT_TRUE(IsWindowEnabled(owner->Handle()));
}

TEST_F(ModalFormTest, AVisibleFormCannotBeMadeModal)
{
    dialog->Show();
    EXPECT_THROW(dialog->ShowModal(), EInvalidOperation);
    // The refusal must leave the owner enabled, as no modal loop follows that would enable it
    // again.
    EXPECT_TRUE(IsWindowEnabled(owner->Handle()));
}

TEST_F(ModalFormTest, ClosingAFormThatIsNotTheMainFormHidesIt)
{
    // Starts as caNone, so seeing caHide proves both that the handler ran and that caHide was the
    // action proposed to it.
    TCloseAction seen = caNone;
    owner->OnClose = [&](TObject*, TCloseAction& action) { seen = action; };
    owner->Close();
    EXPECT_EQ(seen, caHide);
    EXPECT_FALSE(IsWindowVisible(owner->Handle()));
    owner->OnClose = [](TObject*, TCloseAction& action) { action = caNone; };
    owner->Show();
    owner->Close();
    EXPECT_TRUE(IsWindowVisible(owner->Handle())) << "caNone keeps the form open";
}

TEST_F(ModalFormTest, TabMovesThroughTheTabStopsInTabOrderAndTheFormSeesKeysFirst)
{
    dialog->SetBounds(0, 0, 200, 100);
    auto* panel = new TPanel(dialog); // not a tab stop: skipped
    panel->SetParent(dialog);
    auto* first = new TSpinButton(dialog);
    first->SetParent(dialog);
    auto* second = new TSpinButton(dialog);
    second->SetParent(dialog);
    second->SetLeft(40);
    second->SetTabOrder(0);
    // Moving second to 0 puts it ahead of the other two; moving the panel to 2 then leaves first
    // at 1, whatever order they started in.
    panel->SetTabOrder(2);
    EXPECT_EQ(second->TabOrder(), 0);
    EXPECT_EQ(first->TabOrder(), 1);
    EXPECT_EQ(panel->TabOrder(), 2);

    std::vector<WORD> keys;
    dialog->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
        keys.push_back(key);
        // The key is noted before it is zeroed, so Escape still appears in the list. Closing the
        // modal dialog gives mrCancel and ends ShowModal.
        if (key == VK_ESCAPE) {
            key = 0;
            dialog->Close();
        }
    };
    int ups = 0;
    first->OnUpClick = [&](TObject*) { ++ups; };
    std::vector<HWND> focus;
    auto press = [](WORD key) {
        // Posted, not sent: the keys are handled after the step returns, so two presses in one
        // step both go to the window focused at that moment. The key-up value sets the
        // previous-state and transition bits, as a real release does.
        PostMessageA(GetFocus(), WM_KEYDOWN, key, 0);
        PostMessageA(GetFocus(), WM_KEYUP, key, 0xC0000000);
    };
    RunSteps({[&] {
                  focus.push_back(GetFocus());
                  press(VK_TAB);
              },
              [&] {
                  focus.push_back(GetFocus());
                  press(VK_UP); // an arrow key stays with the spin button
                  press(VK_TAB);
              },
              [&] {
                  focus.push_back(GetFocus());
                  press(VK_ESCAPE);
              }});
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    ASSERT_EQ(focus.size(), 3u);
    EXPECT_EQ(focus[0], second->Handle()) << "the first tab stop has the focus at the start";
    EXPECT_EQ(focus[1], first->Handle());
    EXPECT_EQ(focus[2], second->Handle()) << "Tab wraps round, past the panel";
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(keys, (std::vector<WORD>{VK_TAB, VK_UP, VK_TAB, VK_ESCAPE}));
}

TEST_F(ModalFormTest, AScreenCentredFormIsCentredTheFirstTimeOnlyAndNeverAboveTheScreen)
{
    dialog->SetBorderStyle(bsNone);
    dialog->SetBounds(3, 4, 319, 109);
    dialog->SetPosition(poScreenCenter);
    dialog->Show();
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    RECT rect{};
    GetWindowRect(dialog->Handle(), &rect);
    // With a 1920 by 1080 screen this is 1601 / 2 = 800, and the top is 971 / 2 = 485, both
    // rounded down.
    EXPECT_EQ(rect.left, (screenWidth - 319) / 2);
    EXPECT_EQ(rect.top, (screenHeight - 109) / 2);
    dialog->Hide();
    dialog->SetBounds(10, 20, 319, 109); // moved by the user, say
    dialog->Show();
    GetWindowRect(dialog->Handle(), &rect);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);

    auto* huge = new TForm(Application);
    huge->SetBorderStyle(bsNone);
    // Plain centring would give -100 / 2 = -50 for the left and -60 / 2 = -30 for the top; both
    // must be held at 0.
    huge->SetBounds(0, 0, screenWidth + 100, screenHeight + 60);
    huge->SetPosition(poScreenCenter);
    huge->Show();
    GetWindowRect(huge->Handle(), &rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    delete huge;
}

TEST(HiddenForm, BoundsSetWhileMinimisedAndHiddenAreThoseItIsRestoredTo)
{
    // As the clock hides: minimised, then hidden. Read from the placement itself, since showing
    // the window again would apply the bounds anyway.
    EnsureApplication();
    TForm form(Application);
    form.SetBorderStyle(bsNone);
    form.SetBounds(40, 30, 200, 150);
    form.Show();
    form.SetWindowState(wsMinimized);
    form.SetVisible(false);
    ASSERT_TRUE(IsIconic(form.Handle()));

    form.SetBounds(300, 200, 180, 140);
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement fails unless the length is filled in first.
    placement.length = sizeof placement;
    ASSERT_TRUE(GetWindowPlacement(form.Handle(), &placement));
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(form.Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    // The placement counts from the work area.
    RECT expected{300, 200, 480, 340};
    // With a bar 40 pixels high along the top of the monitor, the work area starts at 40, so the
    // expected top of 200 becomes 160 and the bottom of 340 becomes 300.
    OffsetRect(&expected, monitor.rcMonitor.left - monitor.rcWork.left,
               monitor.rcMonitor.top - monitor.rcWork.top);
    EXPECT_EQ(placement.rcNormalPosition.left, expected.left);
    EXPECT_EQ(placement.rcNormalPosition.top, expected.top);
    EXPECT_EQ(placement.rcNormalPosition.right, expected.right);
    EXPECT_EQ(placement.rcNormalPosition.bottom, expected.bottom);
    EXPECT_FALSE(IsWindowVisible(form.Handle())) << "still hidden";
    EXPECT_TRUE(IsIconic(form.Handle()));
    // The form reports the bounds it was given, although its window is still an icon.
    EXPECT_EQ(form.Left(), 300);
    EXPECT_EQ(form.Width(), 180);
}

TEST(FormDpi, MovingBetweenMonitorsOfDifferentDpisKeepsTheLayoutSize)
{
    EnsureApplication();
    struct Pair {
        int from, to;
    };
    const Pair pairs[] = {{96, 144}, {144, 192}, {192, 144}, {120, 168}, {168, 120}, {144, 96}};
    // Several widths do not scale to whole pixels: 163 at 144 dpi is 244.5. A layout width worked
    // out again from rounded pixels could drift from one move to the next.
    for (const int width : {160, 162, 163, 165, 201}) {
        for (const Pair& pair : pairs) {
            const std::unique_ptr<TForm> form(NewTestForm(40, 30, width, 121));
            form->Show();
            HWND window = form->Handle();
            // Brings the form from the DPI it was created at to the starting one of the pair.
            SendDpiChanged(window, form->CurrentPPI(), pair.from);
            // Back and forth twice, each time with the rectangle Windows suggests from the
            // window's pixel size.
            for (int round = 0; round < 2; ++round) {
                // For 96 and 144 the two rounds visit 144, 96, 144, 96.
                for (const int dpi : {pair.to, pair.from}) {
                    SIZE asked{};
                    // Asks for the size before the change, as Windows does. The size starts at
                    // zero, so an unanswered message fails the check; a width of 162 at 144 dpi
                    // should give 243.
                    SendMessageA(window, WM_GETDPISCALEDSIZE, static_cast<WPARAM>(dpi),
                                 reinterpret_cast<LPARAM>(&asked));
                    EXPECT_EQ(asked.cx, ScaleToDpi(width, dpi)) << width << " at " << dpi;
                    // CurrentPPI still holds the previous DPI here, which is the one the window's
                    // present pixel size belongs to.
                    SendDpiChanged(window, form->CurrentPPI(), dpi);
                    const RECT shown = WindowRect(window);
                    EXPECT_EQ(form->Width(), width) << pair.from << " -> " << dpi << " dpi";
                    EXPECT_EQ(form->Height(), 121) << pair.from << " -> " << dpi << " dpi";
                    EXPECT_EQ(shown.right - shown.left, ScaleToDpi(width, dpi));
                    EXPECT_EQ(shown.left, 40) << "the suggested left";
                }
            }
        }
    }
}
