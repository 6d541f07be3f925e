#include "toolkit/Dialogs.h"

#include "toolkit/Forms.h"
#include "toolkit/GraphicFiles.h"
#include "toolkit/Graphics.h"
#include "toolkit/Handles.h"
#include "toolkit/OnDemand.h"
#include "toolkit/SysUtils.h"
#include "toolkit/WorkArea.h"

#include <windows.h>

#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Dialog units of the added part: the preview stands right of the platform's controls.
constexpr short PreviewLeft = 4;
constexpr short PreviewTop = 18;
constexpr short PreviewWidth = 120;
constexpr short PreviewHeight = 100;
constexpr short SizeTextHeight = 10;
// Pixels on each side taken by the preview's sunken edge and the gap inside it.
constexpr int PreviewInset = 4;

// An in-memory dialog template: the header, then each item on a DWORD boundary.
class DialogTemplate {
public:
    DialogTemplate(DWORD style, short width, short height)
    {
        const DLGTEMPLATE header{style, 0, 0, 0, 0, width, height};
        Append(&header, sizeof header);
        words_.insert(words_.end(), {0, 0, 0}); // no menu, default class, no title
        words_.push_back(8);                    // DS_SETFONT: point size and face
        for (const char* c = "MS Shell Dlg"; *c; ++c)
            words_.push_back(static_cast<WORD>(*c));
        words_.push_back(0);
    }

    void AddStatic(WORD id, DWORD style, short x, short y, short width, short height)
    {
        if (words_.size() % 2)
            words_.push_back(0);
        const DLGITEMTEMPLATE item{WS_CHILD | WS_VISIBLE | style, 0, x, y, width, height, id};
        Append(&item, sizeof item);
        words_.insert(words_.end(), {0xFFFF, 0x0082, 0, 0}); // static class, no text, no data
        ++words_[CountWord];
    }

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    // DLGTEMPLATE::cdit, after the two DWORDs of style.
    static constexpr size_t CountWord = 4;

    void Append(const void* data, size_t size)
    {
        const auto* begin = static_cast<const WORD*>(data);
        words_.insert(words_.end(), begin, begin + size / sizeof(WORD));
    }

    std::vector<WORD> words_;
};

// The picture of a file for the preview, kept at the preview's size; null when it is none or
// cannot be read.
std::unique_ptr<TGraphic> LoadPreview(const std::string& fileName, SIZE shown)
{
    std::unique_ptr<TGraphic> picture = NewGraphicForFile(fileName, shown);
    if (!picture)
        return nullptr;
    try {
        picture->LoadFromFile(fileName);
    } catch (const std::exception&) {
        return nullptr;
    }
    if (picture->Empty())
        return nullptr;
    return picture;
}

// What the hook keeps while the dialog is open.
struct PreviewState {
    std::unique_ptr<TGraphic> picture;
    // The file the picture was loaded from, as it was then: the platform reports one selection
    // more than once, and a photograph is not decoded twice for it.
    std::wstring path;
    WIN32_FILE_ATTRIBUTE_DATA file{};
};

bool SameFile(const WIN32_FILE_ATTRIBUTE_DATA& a, const WIN32_FILE_ATTRIBUTE_DATA& b)
{
    return CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime) == 0 &&
           a.nFileSizeLow == b.nFileSizeLow && a.nFileSizeHigh == b.nFileSizeHigh;
}

PreviewState* StateOf(HWND dialog)
{
    return reinterpret_cast<PreviewState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

void UpdatePreview(HWND dialog, PreviewState& state)
{
    std::vector<wchar_t> path(4096, L'\0');
    const LRESULT length = SendMessageW(GetParent(dialog), CDM_GETFILEPATH, path.size(),
                                        reinterpret_cast<LPARAM>(path.data()));
    if (length <= 0 || size_t(length) > path.size())
        path[0] = L'\0';
    WIN32_FILE_ATTRIBUTE_DATA file{};
    if (!GetFileAttributesExW(path.data(), GetFileExInfoStandard, &file))
        file = WIN32_FILE_ATTRIBUTE_DATA{};
    if (path[0] && state.path == path.data() && SameFile(state.file, file))
        return;
    state.path = path.data();
    state.file = file;
    // The area the picture is fitted into.
    RECT area{};
    GetClientRect(GetDlgItem(dialog, TOpenPictureDialog::PreviewPictureId), &area);
    const SIZE shown{std::max(1L, area.right - PreviewInset * 2),
                     std::max(1L, area.bottom - PreviewInset * 2)};
    state.picture = path[0] ? LoadPreview(Utf8(path.data()), shown) : nullptr;
    const std::string size = state.picture ? std::to_string(state.picture->Width()) + " x " +
                                                 std::to_string(state.picture->Height())
                                           : std::string();
    SetDlgItemTextW(dialog, TOpenPictureDialog::PreviewSizeId, Wide(size).c_str());
    InvalidateRect(GetDlgItem(dialog, TOpenPictureDialog::PreviewPictureId), nullptr, FALSE);
}

// The picture fitted into the area with its proportions kept, never enlarged, centred.
RECT FitInto(const RECT& area, int width, int height)
{
    const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    int w = width, h = height;
    if (w > areaWidth || h > areaHeight) {
        if (static_cast<long long>(w) * areaHeight > static_cast<long long>(h) * areaWidth) {
            h = std::max(1, MulDiv(h, areaWidth, w));
            w = areaWidth;
        } else {
            w = std::max(1, MulDiv(w, areaHeight, h));
            h = areaHeight;
        }
    }
    const int left = area.left + (areaWidth - w) / 2, top = area.top + (areaHeight - h) / 2;
    return RECT{left, top, left + w, top + h};
}

void PaintPreview(const DRAWITEMSTRUCT& item, PreviewState& state)
{
    const int width = item.rcItem.right - item.rcItem.left;
    const int height = item.rcItem.bottom - item.rcItem.top;
    if (width <= 0 || height <= 0)
        return;
    // Drawn off-screen and copied in one step, so the preview never flickers.
    OffscreenBuffer buffer(item.hDC, width, height);
    RECT all{0, 0, width, height};
    FillRect(buffer.DC(), &all, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(buffer.DC(), &all, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (state.picture) {
        InflateRect(&all, -2, -2);
        TCanvas canvas;
        TCanvasBorrow borrow(canvas, buffer.DC());
        canvas.StretchDraw(FitInto(all, state.picture->Width(), state.picture->Height()),
                           state.picture.get());
    }
    BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, width, height, buffer.DC(), 0, 0, SRCCOPY);
}

UINT_PTR CALLBACK PreviewHook(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    return Guarded<UINT_PTR>(0, [&]() -> UINT_PTR {
        if (message == WM_INITDIALOG) {
            const auto* parameters = reinterpret_cast<const OPENFILENAMEW*>(lParam);
            SetWindowLongPtrW(dialog, DWLP_USER, parameters->lCustData);
            return TRUE;
        }
        PreviewState* state = StateOf(dialog);
        if (!state)
            return 0;
        switch (message) {
        case WM_NOTIFY:
            switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
            case CDN_INITDONE:
                // The platform's part and the preview beside it may together be wider than
                // a small screen at a high DPI.
                FitToWorkArea(GetParent(dialog));
                UpdatePreview(dialog, *state);
                break;
            case CDN_SELCHANGE:
            case CDN_FOLDERCHANGE:
                UpdatePreview(dialog, *state);
                break;
            }
            return 0;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item->CtlID != TOpenPictureDialog::PreviewPictureId)
                return 0;
            PaintPreview(*item, *state);
            return TRUE;
        }
        case WM_DESTROY:
            state->picture.reset();
            SetWindowLongPtrW(dialog, DWLP_USER, 0);
            return 0;
        }
        return 0;
    });
}

// The filter with each "|" made a terminator.
std::wstring FilterList(const std::string& filter)
{
    std::wstring list = Wide(filter);
    std::replace(list.begin(), list.end(), L'|', L'\0');
    list += L'\0';
    return list;
}

HWND ActiveFormWindow()
{
    HWND active = GetActiveWindow();
    if (active)
        return active;
    TForm* main = Application ? Application->MainForm() : nullptr;
    return main && main->HandleAllocated() ? main->Handle() : nullptr;
}

TColorDialog::TChooseColor chooseColor = nullptr;

UINT_PTR CALLBACK ColorHook(HWND dialog, UINT message, WPARAM, LPARAM)
{
    return Guarded<UINT_PTR>(0, [&]() -> UINT_PTR {
        if (message == WM_INITDIALOG) {
            FitToWorkArea(dialog);
            return TRUE;
        }
        return 0;
    });
}

HWND DialogOwner()
{
    TForm* main = Application ? Application->MainForm() : nullptr;
    return main && main->HandleAllocated() ? main->Handle() : GetActiveWindow();
}

} // namespace

TOpenPictureDialog::TOpenPictureDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TOpenPictureDialog::Execute()
{
    // The platform places its own controls where the stc32 item is and moves the items right of
    // it (or below it) along when the dialog grows; a full-height stc32 keeps the preview at the
    // top on the right.
    constexpr short height = PreviewTop + PreviewHeight + SizeTextHeight + 4;
    DialogTemplate preview(WS_CHILD | WS_CLIPSIBLINGS | DS_3DLOOK | DS_CONTROL | DS_SETFONT,
                           PreviewLeft + PreviewWidth + 4, height);
    preview.AddStatic(stc32, 0, 0, 0, 1, height);
    preview.AddStatic(PreviewPictureId, SS_OWNERDRAW, PreviewLeft + 1, PreviewTop, PreviewWidth,
                      PreviewHeight);
    preview.AddStatic(PreviewSizeId, SS_CENTER | SS_NOPREFIX, PreviewLeft + 1,
                      PreviewTop + PreviewHeight + 2, PreviewWidth, SizeTextHeight);

    const std::wstring filter = FilterList(filter_);
    const std::wstring name = Wide(fileName_);
    const std::wstring title = Wide(title_);
    std::vector<wchar_t> file(std::max<size_t>(4096, name.size() + 1), L'\0');
    name.copy(file.data(), file.size() - 1);
    PreviewState state;

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = DialogOwner();
    dialog.hInstance = reinterpret_cast<HINSTANCE>(const_cast<DLGTEMPLATE*>(preview.Get()));
    dialog.lpstrFilter = filter_.empty() ? nullptr : filter.c_str();
    dialog.nFilterIndex = static_cast<DWORD>(filterIndex_);
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATEHANDLE;
    const std::pair<TOpenOption, DWORD> flags[] = {{ofHideReadOnly, OFN_HIDEREADONLY},
                                                   {ofNoChangeDir, OFN_NOCHANGEDIR},
                                                   {ofPathMustExist, OFN_PATHMUSTEXIST},
                                                   {ofFileMustExist, OFN_FILEMUSTEXIST},
                                                   {ofEnableSizing, OFN_ENABLESIZING}};
    for (const auto& [option, flag] : flags)
        if (options_.Contains(option))
            dialog.Flags |= flag;
    dialog.lCustData = reinterpret_cast<LPARAM>(&state);
    dialog.lpfnHook = PreviewHook;

    if (!OnDemand::GetOpenFileNameW(&dialog)) {
        if (const DWORD error = OnDemand::CommDlgExtendedError())
            throw EOSError("The open dialog failed (error " + std::to_string(error) + ")", error);
        return false;
    }
    fileName_ = Utf8(file.data());
    filterIndex_ = static_cast<int>(dialog.nFilterIndex);
    return true;
}

// ---- TColorDialog

TColorDialog::TColorDialog(TComponent* AOwner) : TComponent(AOwner)
{
    customColors_.fill(RGB(255, 255, 255));
}

void TColorDialog::SetChooseColor(TChooseColor Call)
{
    chooseColor = Call;
}

bool TColorDialog::Execute()
{
    CHOOSECOLORW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = ActiveFormWindow();
    dialog.rgbResult = ColorToRGB(color_);
    dialog.lpCustColors = customColors_.data();
    dialog.Flags = CC_RGBINIT | CC_ENABLEHOOK;
    dialog.lpfnHook = ColorHook;
    const BOOL chosen = chooseColor ? chooseColor(&dialog) : OnDemand::ChooseColorW(&dialog);
    if (!chosen) {
        if (const DWORD error = OnDemand::CommDlgExtendedError())
            throw EOSError("The colour dialog failed (error " + std::to_string(error) + ")", error);
        return false;
    }
    color_ = static_cast<TColor>(dialog.rgbResult);
    return true;
}
