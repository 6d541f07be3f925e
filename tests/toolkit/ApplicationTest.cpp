// The application object and form creation: where errors raised while things are made end up.
#include "support/QimTest.h"
#include "toolkit/Forms.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Collects what reaches the application's error handler for the length of a test.
class HandledErrors {
public:
    // The handler captures this, so the object must stay where it is for as long as the handler is
    // set. It is neither copied nor moved in these tests.
    HandledErrors()
    {
        // The global Application pointer is used on the next line, so the object must exist first.
        EnsureApplication();
        Application->OnException = [this](TObject*, const std::string& message) {
            messages.push_back(message);
        };
    }
    // Takes the handler off before messages goes away, since a later error would otherwise be
    // pushed into a dead vector. It sets no handler rather than an earlier one, so two of these
    // objects must not overlap.
    ~HandledErrors() { Application->OnException = nullptr; }
    std::vector<std::string> messages;
};

class FailingCreateForm : public TForm {
public:
    explicit FailingCreateForm(TComponent* AOwner) : TForm(AOwner)
    {
        // The caption and the handler are set between BeginLayout and EndLayout, and the test
        // expects the handler to have run by the time the constructor returns. An exception that
        // escaped here would make the new expression fail and leave no form to look at.
        BeginLayout();
        SetCaption("made");
        OnCreate = [](TObject*) { throw Exception("no tray"); };
        EndLayout();
    }
};

// A window whose handling of one creation message fails.
class FailingWindow : public TWinControl {
public:
    // failAt is the message at which WndProc throws. The tests pass WM_NCCREATE and WM_CREATE,
    // which Windows sends from inside the call that creates the window.
    FailingWindow(TComponent* AOwner, UINT failAt) : TWinControl(AOwner), failAt_(failAt) {}

protected:
    void CreateParams(TCreateParams& Params) override
    {
        // The base fills in the parameters first, then the style is replaced as a whole. A
        // WS_CHILD window cannot be created without a parent, and this one has none.
        TWinControl::CreateParams(Params);
        Params.Style = WS_POPUP;
    }
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override
    {
        // Thrown before the base class sees the message, so its own handling of that message does
        // not run.
        if (Msg == failAt_)
            throw Exception("made badly");
        return TWinControl::WndProc(Msg, WParam, LParam);
    }

private:
    UINT failAt_;
};

// Makes every window of one class fail to be created on this thread.
class RefuseWindowClass {
public:
    explicit RefuseWindowClass(const char* name)
    {
        // Set before the hook goes in, because Hook compares against it from the first window
        // created afterwards. It is static because a hook procedure gets no pointer to an object,
        // so two of these at once would share one name.
        refused = name;
        hook_ = SetWindowsHookExA(WH_CBT, &Hook, nullptr, GetCurrentThreadId());
    }
    ~RefuseWindowClass() { UnhookWindowsHookEx(hook_); }
    bool Installed() const { return hook_ != nullptr; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        // A nonzero return for HCBT_CREATEWND makes Windows give up the creation, and the caller
        // gets a null handle. Other codes, and windows of other classes, go on to the next hook.
        if (code == HCBT_CREATEWND) {
            const auto* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
            // lpszClass may hold a class atom instead of a string. An atom has a zero high word
            // and must not be read as text, so this check has to come before the comparison.
            if (HIWORD(reinterpret_cast<ULONG_PTR>(create->lpszClass)) != 0 &&
                refused == create->lpszClass)
                return 1;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline std::string refused;
    HHOOK hook_;
};

// Counts every time the application's window is asked to show, in any way, on this thread.
class ApplicationWindowShows {
public:
    ApplicationWindowShows()
    {
        // The window and the zeroed count are in place before the hook is installed, so a show
        // left over from an earlier object is not counted.
        watched = Application->Handle();
        count = 0;
        hook_ = SetWindowsHookExA(WH_CALLWNDPROC, &Hook, nullptr, GetCurrentThreadId());
    }
    ~ApplicationWindowShows() { UnhookWindowsHookEx(hook_); }
    bool Installed() const { return hook_ != nullptr; }
    static inline int count = 0;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        // WH_CALLWNDPROC runs before the window procedure gets a sent message. The pointer is read
        // only once code is known to be HC_ACTION.
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && sent->hwnd == watched) {
            // ShowWindow is seen through WM_SHOWWINDOW with a nonzero wParam, SetWindowPos through
            // the SWP_SHOWWINDOW flag. One show can raise the count twice, so only a comparison
            // with zero has a meaning.
            if (sent->message == WM_SHOWWINDOW && sent->wParam)
                ++count;
            if (sent->message == WM_WINDOWPOSCHANGING &&
                (reinterpret_cast<const WINDOWPOS*>(sent->lParam)->flags & SWP_SHOWWINDOW))
                ++count;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline HWND watched = nullptr;
    HHOOK hook_;
};

} // namespace

TEST(FormCreation, AnErrorInOnCreateGoesToTheErrorHandlerAndTheFormLives)
{
    HandledErrors errors;
    FailingCreateForm* form = nullptr;
    // The pointer is assigned only if the constructor completes, so the checks below also show
    // that the error from OnCreate did not undo the form.
    ASSERT_NO_THROW(form = new FailingCreateForm(Application));
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0], "no tray");
    EXPECT_EQ(form->Caption(), "made");
    EXPECT_FALSE(form->IsLoading());
    EXPECT_NE(form->Handle(), nullptr);
    delete form;
}

TEST(FormCreation, AFailureWhileTheWindowIsMadeIsRaisedAsItself)
{
    // Both messages come before the creating call returns. An error raised in either must come out
    // of HandleNeeded with its own text and leave no window handle behind.
    for (UINT message : {UINT{WM_NCCREATE}, UINT{WM_CREATE}}) {
        HandledErrors errors;
        FailingWindow window(nullptr, message);
        try {
            window.HandleNeeded();
            ADD_FAILURE() << "no error for message " << message;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "made badly") << message;
        }
        EXPECT_FALSE(window.HandleAllocated()) << message;
        EXPECT_TRUE(errors.messages.empty()) << "raised, not also shown";
    }
}

TEST(ApplicationObject, AConstructorThatFailsLeavesTheCurrentApplicationInPlace)
{
    EnsureApplication();
    TApplication* current = Application;
    // Refuses windows by class name, so the second TApplication below cannot make its window while
    // the first keeps the one it has.
    RefuseWindowClass refuse("TApplication");
    ASSERT_TRUE(refuse.Installed());
    EXPECT_THROW(TApplication failed, EOSError);
    EXPECT_EQ(Application, current);

    // The callback error handler still reaches the live application.
    HandledErrors errors;
    // HandleCallbackException takes no argument, so it is called inside the catch block, where the
    // exception is still the current one.
    try {
        throw Exception("after");
    } catch (...) {
        HandleCallbackException();
    }
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0], "after");
}

TEST(ApplicationObject, ItsOwnWindowIsNeverShown)
{
    // Shown, it would be mapped under X and cost the clock its place without a taskbar button.
    EnsureApplication();
    // Made after EnsureApplication, because it asks the application for its window handle, and
    // before the forms, so that their creation and showing are watched too.
    ApplicationWindowShows shows;
    ASSERT_TRUE(shows.Installed());
    TForm* main = nullptr;
    Application->CreateForm(main);
    ASSERT_EQ(Application->MainForm(), main);
    main->SetBounds(100, 100, 160, 120);
    main->SetVisible(true);
    auto* dialog = new TForm(Application);
    dialog->SetBorderStyle(bsDialog);
    // Starts as true, so the test also fails if the second step never runs.
    bool visibleDuring = true;
    RunSteps({[&] {
                  // The clock's hide and show.
                  main->SetWindowState(wsMinimized);
                  main->SetVisible(false);
                  main->SetVisible(true);
                  OpenIcon(main->Handle());
                  // Posted, not sent: the message waits in the queue until the dialog's loop
                  // fetches it, so the dialog closes after it has been shown and not in the middle
                  // of showing.
                  dialog->OnShow = [&](TObject*) {
                      PostMessageA(dialog->Handle(), WM_CLOSE, 0, 0);
                  };
                  dialog->ShowModal();
              },
              [&] {
                  // Sampled while the application still runs, before Terminate. The count covers
                  // brief shows in between, this the lasting state.
                  visibleDuring = IsWindowVisible(Application->Handle()) != FALSE;
                  Application->Terminate();
              }});
    Application->Run();
    EXPECT_FALSE(visibleDuring);
    EXPECT_EQ(ApplicationWindowShows::count, 0);
    EXPECT_FALSE(IsWindowVisible(Application->Handle()));
    delete dialog;
    delete main;
}

TEST(ApplicationObject, AHookUnhookedByAnEarlierOneForTheSameMessageIsNotCalled)
{
    // A component unhooks in its destructor: a hook that ends another component while a message
    // is being handed round must not see the ended one's hook called on its freed object.
    EnsureApplication();
    constexpr UINT probe = WM_APP + 77;
    int second = 0;
    bool secondCalled = false;
    // The first hook captures second by reference, because that id exists only after the next call
    // has returned. By the time the probe is sent it holds the real value.
    const int first = Application->HookMainWindow([&](UINT Msg, WPARAM, LPARAM, LRESULT&) {
        if (Msg == probe)
            Application->UnhookMainWindow(second);
        return false;
    });
    second = Application->HookMainWindow([&](UINT Msg, WPARAM, LPARAM, LRESULT&) {
        // Once true it stays true, so messages other than the probe cannot wipe out a wrong call.
        secondCalled = secondCalled || Msg == probe;
        return false;
    });
    // A send within one thread returns after the window procedure is done, so secondCalled is
    // final here.
    SendMessageW(Application->Handle(), probe, 0, 0);
    Application->UnhookMainWindow(first);
    Application->UnhookMainWindow(second);
    EXPECT_FALSE(secondCalled);
}
