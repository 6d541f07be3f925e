// The program block: the single-instance guard, the three forms and the message loop.

#include "app/About.h"
#include "app/Help.h"
#include "app/Main.h"
#include "app/Option.h"
#include "app/StartupTrace.h"
#include "controls/FontNameComboBox.h"
#include "toolkit/OnDemand.h"
#include "toolkit/SysUtils.h"

#include <windows.h>

#include <memory>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    OnDemand::RestrictDllSearch();
    StartupMark("WinMain");
    std::wstring markerName;
    try {
        markerName = Wide(ExtractFileName(ModuleFileName()));
    } catch (...) {
        return 0;
    }

    // A marker without a "QIM" window is a leftover of a copy that was killed: take it over.
    ATOM marker = GlobalFindAtomW(markerName.c_str());
    if (marker != 0) {
        if (HWND running = FindWindowW(nullptr, L"QIM")) {
            SetForegroundWindow(running);
            return 0;
        }
    } else {
        marker = GlobalAddAtomW(markerName.c_str());
        if (marker == 0)
            return 0;
    }

    std::unique_ptr<TApplication> application;
    try {
        OnDemand::SetDpiAwareness();
        // Decoded while the windows are made.
        ReadBackgroundPictureAhead();
        StartupMark("picture read ahead");
        application = std::make_unique<TApplication>();
        StartupMark("application");
        // Process-wide state of the control units, before any form.
        BuildFontNameList();
        StartupMark("font catalogue");
        Application->SetTitle("QIM");
        Application->SetHelpFile("QIM.HLP");
        Application->OnHelp = ShowHelpDocument;
        Application->CreateForm(frmMain);
        // Its settings read has taken the picture, or will never want it.
        DropBackgroundPictureReadAhead();
        StartupMark("frmMain");
        Application->CreateForm(frmOption);
        StartupMark("frmOption");
        Application->CreateForm(frmAbout);
        StartupMark("frmAbout");
        Application->Run();
    } catch (...) {
        HandleCallbackException();
    }

    DropBackgroundPictureReadAhead();
    GlobalDeleteAtom(marker);
    application.reset();
    FreeFontNameList();
    return 0;
}
