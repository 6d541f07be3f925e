/*
 * Operates a dialog from a second thread, since the thread that opens a modal dialog is held in
 * its message loop until it closes. Constructing the driver starts that thread, which polls for
 * the dialog, runs the caller's steps on it and waits for it to close. The driver must therefore
 * exist before the dialog opens, and the result is asked for after the dialog returns. The
 * remaining functions act on the dialog handle alone, so steps can call them freely.
 */
#include "support/FileDialogDriver.h"

#include "support/WindowTest.h"

#include <commctrl.h>
#include <dlgs.h>

#include <atomic>
#include <thread>
#include <utility>

// stop is atomic because the destructor sets it while the thread polls; the two plain flags are
// read only after a join.
struct FileDialogDriver::State {
    std::function<void(HWND)> steps;
    std::atomic<bool> stop{false};
    bool found = false;
    bool closedBySteps = false;
    std::thread thread;
};

namespace {

// A visible dialog of this process with the marker control.
HWND FindDialog(int markerId)
{
    // Message boxes share the class #32770, so the marker control tells the wanted dialog apart.
    return FindProcessWindow(GetCurrentProcessId(), "#32770", nullptr, [markerId](HWND window) {
        return IsWindowVisible(window) && GetDlgItem(window, markerId);
    });
}

} // namespace

FileDialogDriver::FileDialogDriver(std::function<void(HWND dialog)> steps, int markerId)
    : state_(std::make_shared<State>())
{
    state_->steps = std::move(steps);
    state_->thread = std::thread([state = state_, markerId] {
        HWND dialog = nullptr;
        // Setting stop also ends the wait successfully, with no dialog found, hence the second
        // test.
        if (!WaitUntil([&] { return state->stop || (dialog = FindDialog(markerId)) != nullptr; },
                       std::chrono::seconds(20)) ||
            !dialog)
            return;
        state->found = true;
        state->steps(dialog);
        state->closedBySteps =
            WaitUntil([&] { return !IsWindow(dialog); }, std::chrono::seconds(5));
        // Releases the thread blocked in the dialog; closedBySteps stays false, so the run still
        // counts as failed.
        if (!state->closedBySteps)
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
}

FileDialogDriver::~FileDialogDriver()
{
    // Cuts short only the search for a dialog; steps already running are waited for.
    state_->stop = true;
    if (state_->thread.joinable())
        state_->thread.join();
}

bool FileDialogDriver::Finished()
{
    if (state_->thread.joinable())
        state_->thread.join();
    return state_->found && state_->closedBySteps;
}

HWND FileDialogDriver::Control(HWND dialog, int id)
{
    struct Search {
        int id;
        HWND found;
    } search{id, nullptr};
    // Descends into nested child windows, which GetDlgItem does not; the first match wins.
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (GetDlgCtrlID(child) != s->id)
                return TRUE;
            s->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void FileDialogDriver::TypeAndOpen(HWND dialog, const std::string& name)
{
    HWND edit = GetDlgItem(dialog, cmb13);
    if (!edit)
        edit = GetDlgItem(dialog, edt1);
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // Posted, not sent: OK may open a message box, and a send would not return until that closed.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

bool FileDialogDriver::SelectInList(HWND dialog, const char* name)
{
    HWND list = nullptr;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM found) -> BOOL {
            char className[64] = {};
            GetClassNameA(child, className, sizeof className);
            if (std::string(className) != WC_LISTVIEWA)
                return TRUE;
            *reinterpret_cast<HWND*>(found) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&list));
    if (!list)
        return false;
    LVFINDINFOA find{};
    find.flags = LVFI_STRING;
    find.psz = name;
    // Index -1 starts the search before the first item.
    const auto index = static_cast<int>(SendMessageA(list, LVM_FINDITEMA, static_cast<WPARAM>(-1),
                                                     reinterpret_cast<LPARAM>(&find)));
    if (index < 0)
        return false;
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
    return true;
}

void FileDialogDriver::Cancel(HWND dialog)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
}

void FileDialogDriver::TypeColour(HWND dialog, COLORREF colour)
{
    // COLORREF keeps red in the low byte: 0x000080FF gives red 255, green 128, blue 0.
    const std::pair<int, int> boxes[] = {
        {RedBox, GetRValue(colour)}, {GreenBox, GetGValue(colour)}, {BlueBox, GetBValue(colour)}};
    for (auto [id, value] : boxes)
        SetDlgItemInt(dialog, id, static_cast<UINT>(value), FALSE);
}

void FileDialogDriver::Press(HWND dialog, int id)
{
    // Sent, so the dialog has handled the press on return.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::string FileDialogDriver::WaitForText(HWND dialog, int id,
                                          const std::function<bool(const std::string&)>& accept,
                                          std::chrono::milliseconds timeout)
{
    std::string text;
    WaitUntil(
        [&] {
            char buffer[512] = {};
            GetWindowTextA(Control(dialog, id), buffer, sizeof buffer);
            text = buffer;
            return accept(text);
        },
        timeout);
    // After a timeout this is the last text read, not an accepted one.
    return text;
}
