#pragma once
// The link label: a label that takes a link colour under the pointer, can show its target in a
// small window beside the pointer, and opens the target with the shell on a left click.

#include "toolkit/Forms.h"
#include "toolkit/StdCtrls.h"

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

enum TURLtype { tpURL, tpMAIL };

using TShellExecuteFunction = HINSTANCE(WINAPI*)(HWND Window, LPCWSTR Verb, LPCWSTR File,
                                                 LPCWSTR Parameters, LPCWSTR Directory, INT Show);

class TURLLink : public TCustomLabel {
public:
    explicit TURLLink(TComponent* AOwner);
    ~TURLLink() override;

    TURLtype URLType() const { return urlType_; }
    void SetURLType(TURLtype Value);
    const std::string& Link() const { return link_; }
    void SetLink(std::string_view Value);
    TFont* HintFormFont() { return &hintFormFont_; }
    void SetHintFormFont(TFont* Value);
    bool EnableShowHint() const { return enableShowHint_; }
    void SetEnableShowHint(bool Value);
    TColor HintFormColor() const { return hintFormColor_; }
    void SetHintFormColor(TColor Value);
    int HintOffsetX() const { return hintOffsetX_; }
    void SetHintOffsetX(int Value);
    int HintOffsetY() const { return hintOffsetY_; }
    void SetHintOffsetY(int Value);
    TColor LinkColor() const { return linkColor_; }
    void SetLinkColor(TColor Value);

    // The shell target a left click opens: "mailto:" + Link for a mail link, else Link.
    std::string Target() const;
    // The hint window, for looking at; it is on screen while HintShown.
    TForm* HintForm() const { return hintForm_.get(); }
    bool HintShown() const { return hintShown_; }

    // Replaces the shell's open call (null: ShellExecuteW), so that tests start no program.
    static void SetShellExecute(TShellExecuteFunction Function);

    long AccessibleRole() const override;

protected:
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // Enter opens the target as a left click does, while the link has the focus.
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void Paint() override;

private:
    void HideHint();
    void OpenTarget();

    TURLtype urlType_ = tpURL;
    std::string link_ = "http://";
    TFont hintFormFont_;
    bool enableShowHint_ = true;
    TColor hintFormColor_ = clInfoBk;
    int hintOffsetX_ = 15;
    int hintOffsetY_ = 15;
    TColor linkColor_ = clRed;
    std::unique_ptr<TForm> hintForm_;
    bool hintShown_ = false;
    TColor savedFontColor_ = clBlue;
};
