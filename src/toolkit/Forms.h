#pragma once
// Forms and the application: top-level windows, the message loop and the default error handler.

#include "toolkit/Controls.h"

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition { poDesigned, poScreenCenter, poMainFormCenter };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = IDOK;
constexpr TModalResult mrCancel = IDCANCEL;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle Value);
    // Changing the style of a form with a window makes its window again.
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle Value);
    // The whole window drawn at AlphaBlendValue's opacity (255: opaque) while AlphaBlend is on;
    // off, the window is not layered at all.
    bool AlphaBlend() const { return alphaBlend_; }
    void SetAlphaBlend(bool Value);
    BYTE AlphaBlendValue() const { return alphaBlendValue_; }
    void SetAlphaBlendValue(BYTE Value);
    // Every click and wheel turn on the window goes to the window beneath it instead (a layered,
    // transparent window), at the opacity AlphaBlend gives it.
    bool ClickThrough() const { return clickThrough_; }
    void SetClickThrough(bool Value);
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState Value);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition Value) { position_ = Value; }
    TIcon* Icon() { return &icon_; }

    void SetClientWidth(int Value) override;
    void SetClientHeight(int Value) override;
    void SetVisible(bool Value) override;

    // Shows the form (and its window, if it was laid out as visible but not shown yet).
    void Show();
    // The same path as a close request from the system: OnClose decides what happens.
    void Close();
    // Shows the form with the other windows of the program disabled until ModalResult is set.
    TModalResult ShowModal();
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult Value) { modalResult_ = Value; }

    TNotifyEvent OnCreate;
    TCloseEvent OnClose;
    TNotifyEvent OnShow;
    // A key pressed in a modal form or in one of its controls, before the dialog navigation
    // (Tab, arrows, Enter, Escape) sees it; a handler that sets Key to 0 consumes it.
    TKeyEvent OnKeyDown;

protected:
    // A form builds its components between these two calls in its constructor: the components
    // are loading while their properties are set; EndLayout then runs Loaded on each, in
    // creation order, and OnCreate.
    void BeginLayout();
    void EndLayout();

    void CreateParams(TCreateParams& Params) override;
    void CreateHandle() override;
    void ShowAgain() override;
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    virtual void DoCreate();
    virtual void DoClose(TCloseAction& Action);
    virtual void DoShow();
    virtual void KeyDown(WORD& Key, TShiftState Shift);

private:
    void ShowWindowNow();
    // Layered while see-through or letting clicks through; applied to every window made.
    void ApplyLayering();
    // The width and height that the frame and caption add to the client area.
    SIZE FrameSize();
    // The modal loop's step for one message: the form's keys, then the dialog navigation.
    bool PreTranslateMessage(MSG& Message);
    void LoadedTree(TComponent* Component);

    TFormBorderStyle borderStyle_ = bsSizeable;
    TFormStyle formStyle_ = fsNormal;
    TWindowState windowState_ = wsNormal;
    bool alphaBlend_ = false;
    BYTE alphaBlendValue_ = 255;
    bool clickThrough_ = false;
    TPosition position_ = poDesigned;
    TIcon icon_;
    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    // A form centred on the screen keeps its place once it has been shown there.
    bool centred_ = false;
};

// A hook on the application's window: returns true when it handled the message (and set Result).
using TWindowHook = std::function<bool(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result)>;

using THelpEvent = std::function<bool(UINT Command, ULONG_PTR Data, bool& CallHelp)>;
using TExceptionEvent = std::function<void(TObject* Sender, const std::string& Message)>;

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* AOwner = nullptr);
    ~TApplication() override;

    // The hidden top-level window that stands for the program as a whole.
    HWND Handle() const { return handle_.Get(); }
    const std::string& Title() const { return title_; }
    void SetTitle(std::string_view Value);
    const std::string& HelpFile() const { return helpFile_; }
    void SetHelpFile(std::string_view Value) { helpFile_ = Value; }
    TIcon* Icon() { return &icon_; }

    // The first form created becomes the main form; closing it ends the program.
    template <class T>
    void CreateForm(T*& Reference)
    {
        Reference = new T(this);
        if (!mainForm_)
            mainForm_ = Reference;
    }
    TForm* MainForm() const { return mainForm_; }

    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Dispatches every message that is waiting, then returns.
    void ProcessMessages();
    // Waits for one message and dispatches it; false once the program is to end. A message that
    // the filter takes is not dispatched.
    bool HandleMessage(const std::function<bool(MSG&)>& Filter = {});

    // Messages for the program as a whole (those the system broadcasts to top-level windows)
    // reach the application's window; hooks see them first. The id unhooks.
    int HookMainWindow(TWindowHook Hook);
    void UnhookMainWindow(int Id);

    // Asks the help system for a topic of HelpFile: OnHelp first, then WinHelp.
    bool HelpCommand(UINT Command, ULONG_PTR Data);
    // The default error handler: OnException if assigned, else a message box titled Title.
    void HandleException(std::exception_ptr Error);
    void ShowException(const std::string& Message);

    THelpEvent OnHelp;
    TExceptionEvent OnException;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    static LRESULT CALLBACK WindowProcedure(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);
    bool Dispatch(MSG& Message, const std::function<bool(MSG&)>& Filter = {});

    WindowHandle handle_;
    std::string title_;
    std::string helpFile_;
    TIcon icon_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    std::vector<std::pair<int, TWindowHook>> hooks_;
    int nextHookId_ = 1;
};

// The program's one application object; the program block creates it.
extern TApplication* Application;
