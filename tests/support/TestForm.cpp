// The toolkit half of the window helpers: the test form, control geometry and the shell stand-in.

#include "controls/URLLink.h"
#include "support/QimTest.h"
#include "support/WindowTest.h"
#include "toolkit/Forms.h"

POINT CentreOf(const TControl* control)
{
    return {control->Left() + control->Width() / 2, control->Top() + control->Height() / 2};
}

TForm* NewTestForm(int left, int top, int width, int height)
{
    // Has to come first, as the form is constructed with Application as its owner.
    EnsureApplication();
    auto* form = new TForm(Application);
    form->SetBorderStyle(bsNone);
    form->SetBounds(left, top, width, height);
    return form;
}

ShellRecorder* ShellRecorder::current_ = nullptr;

ShellRecorder::ShellRecorder()
{
    // Execute is static and gets no context argument, so it reaches the recorder through this
    // pointer. Only one recorder may live at a time.
    current_ = this;
    TURLLink::SetShellExecute(Execute);
}

ShellRecorder::~ShellRecorder()
{
    // Execute dereferences current_, so it is unhooked before the pointer is cleared.
    TURLLink::SetShellExecute(nullptr);
    current_ = nullptr;
}

HINSTANCE WINAPI ShellRecorder::Execute(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                                        LPCWSTR directory, INT show)
{
    // Null arguments are recorded as empty strings.
    auto text = [](LPCWSTR value) { return value ? Utf8(value) : std::string(); };
    current_->calls.push_back(
        {window, text(verb), text(file), text(parameters), text(directory), show});
    // ShellExecuteW reports success by a value above 32, so the default of 42 counts as opened.
    if (current_->result <= 32)
        SetLastError(ERROR_NO_ASSOCIATION);
    return reinterpret_cast<HINSTANCE>(current_->result);
}
