#pragma once
// Common dialogs: the open-picture dialog and the colour dialog.

#include "toolkit/Classes.h"
#include "toolkit/Graphics.h"

#include <windows.h>

#include <commdlg.h>

#include <array>
#include <string>
#include <string_view>

enum TOpenOption {
    ofHideReadOnly,
    ofNoChangeDir,
    ofPathMustExist,
    ofFileMustExist,
    ofEnableSizing
};
using TOpenOptions = TSet<TOpenOption>;

// The platform's open-file dialog with a preview of the selected picture (any kind that
// NewGraphicForFile makes, by the file's extension), decoded at the preview's size, and the
// picture's own size in pixels.
class TOpenPictureDialog : public TComponent {
public:
    // Ids of the preview's controls in the dialog's added part.
    static constexpr int PreviewPictureId = 0x5A0;
    static constexpr int PreviewSizeId = 0x5A1;

    explicit TOpenPictureDialog(TComponent* AOwner);

    const std::string& FileName() const { return fileName_; }
    void SetFileName(std::string_view Value) { fileName_ = Value; }
    // Entries of description and pattern separated by "|".
    const std::string& Filter() const { return filter_; }
    void SetFilter(std::string_view Value) { filter_ = Value; }
    // The filter entry shown first, counted from 1; the one the user left selected afterwards.
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int Value) { filterIndex_ = Value; }
    // The dialog's caption; empty for the platform's own.
    const std::string& Title() const { return title_; }
    void SetTitle(std::string_view Value) { title_ = Value; }
    TOpenOptions Options() const { return options_; }
    void SetOptions(TOpenOptions Value) { options_ = Value; }

    // Runs the dialog modally, owned by the main form; true when the user confirmed a file, which
    // is then in FileName. Raises an error when the platform cannot show the dialog.
    bool Execute();

private:
    std::string fileName_;
    std::string filter_;
    std::string title_;
    int filterIndex_ = 1;
    // A typed name of a file that does not exist is accepted.
    TOpenOptions options_{ofHideReadOnly, ofEnableSizing};
};

// The platform's colour chooser. Its 16 custom colours stay in the component from one run to the
// next.
class TColorDialog : public TComponent {
public:
    using TChooseColor = BOOL(WINAPI*)(LPCHOOSECOLORW);
    using TCustomColors = std::array<COLORREF, 16>;

    explicit TColorDialog(TComponent* AOwner);

    TColor Color() const { return color_; }
    void SetColor(TColor Value) { color_ = Value; }
    const TCustomColors& CustomColors() const { return customColors_; }
    void SetCustomColors(const TCustomColors& Value) { customColors_ = Value; }

    // Runs the dialog modally, owned by the active form and opened with Color selected; true when
    // the user confirmed, and Color is then the chosen colour. A cancel leaves Color as it was.
    // Raises an error when the platform cannot show the dialog.
    bool Execute();

    // Replaces the call that shows the dialog (null: ChooseColorW); for tests.
    static void SetChooseColor(TChooseColor Call);

private:
    TColor color_ = clBlack;
    TCustomColors customColors_;
};
