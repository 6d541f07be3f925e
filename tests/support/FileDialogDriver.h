#pragma once
// Works a common dialog of the platform (the open-file dialog unless told otherwise) from a
// background thread while the test thread sits in its modal loop: finds the dialog of this
// process, runs the test's steps on it, and cancels it if the steps leave it open, so that a
// failing test never hangs.

#include <windows.h>

#include <dlgs.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class FileDialogDriver {
public:
    // Runs `steps` on the dialog once it is shown; the dialog is the one that has a control
    // with the id `markerId` (the open dialog's file-type list by default).
    explicit FileDialogDriver(std::function<void(HWND dialog)> steps, int markerId = cmb1);
    ~FileDialogDriver();
    FileDialogDriver(const FileDialogDriver&) = delete;
    FileDialogDriver& operator=(const FileDialogDriver&) = delete;

    // Waits for the steps to finish; whether a dialog was found and left closed by them.
    bool Finished();

    // Steps: type a file name and press the open button; press the cancel button.
    static void TypeAndOpen(HWND dialog, const std::string& name);
    static void Cancel(HWND dialog);
    // Selects a file in the dialog's list the way a click does, which makes the dialog report a
    // selection change; false when the list or the name is not there.
    static bool SelectInList(HWND dialog, const char* name);
    // The colour dialog's red, green and blue boxes (the first marks the dialog) and its "add to
    // custom colours" button; typing a colour into the boxes; pressing a button.
    static constexpr int RedBox = 706, GreenBox = 707, BlueBox = 708, AddCustomButton = 712;
    static void TypeColour(HWND dialog, COLORREF colour);
    static void Press(HWND dialog, int id);
    // The text of a control of the dialog or of its added part, once `accept` holds for it or
    // the time is up.
    static std::string WaitForText(HWND dialog, int id,
                                   const std::function<bool(const std::string&)>& accept,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // A control of the dialog or of its added part, searched through all descendants.
    static HWND Control(HWND dialog, int id);

private:
    struct State;
    std::shared_ptr<State> state_;
};
