/*
 * Drawing tools and picture holders over GDI. Setters on the font and brush only record values and
 * mark the cached handle stale; the GDI object is made when Handle() is next called. The canvas
 * listens to its own font and brush, so that it deselects their handles before they are replaced,
 * and text calls select them again. It borrows its DC: the state is saved on attaching and
 * restored on letting go. Icons own their handle, and a picture owns one graphic and passes that
 * graphic's change notices on as its own.
 */
#include "toolkit/Graphics.h"

#include "toolkit/SysUtils.h"
#include "toolkit/logic/DpiScale.h"
#include "toolkit/logic/Utf8Text.h"

#include <cstring>
#include <utility>

COLORREF ColorToRGB(TColor color)
{
    // A negative value names a system colour by the index in its low byte: 0x8000000F gives index
    // 15, the button face. Other values already are a COLORREF.
    if (color < 0)
        return GetSysColor(color & 0xFF);
    return static_cast<COLORREF>(color);
}

int ScreenPixelsPerInch()
{
    // Read once per process, so every later caller gets the same density.
    static const int pixelsPerInch = [] {
        WindowDC screen(nullptr);
        return GetDeviceCaps(screen.Get(), LOGPIXELSY);
    }();
    return pixelsPerInch;
}

HDC MeasuringDC()
{
    // One DC shared by all callers, made at first use. If making it throws, the static stays
    // uninitialised and the next call tries again.
    static const MemoryDCHandle dc = [] {
        HDC made = CreateCompatibleDC(nullptr);
        if (!made)
            RaiseLastOSError("CreateCompatibleDC");
        return MemoryDCHandle(made);
    }();
    return dc.Get();
}

// ---- TFont

TFont::TFont()
    : name_(Utf8(u8"ＭＳ Ｐゴシック")), height_(-MulDiv(9, DefaultPixelsPerInch, 72)),
      pixelsPerInch_(ScreenPixelsPerInch())
{
}

void TFont::SetName(std::string_view Value)
{
    // Cut before the comparison, so an overlong name that shortens to the current one counts as no
    // change.
    std::string name = TruncateCp932(Value, MaxNameLength);
    if (name == name_)
        return;
    name_ = std::move(name);
    Changed();
}

void TFont::SetHeight(int Value)
{
    // A nonzero size_ means the font was set in points. Setting the same height then still has to
    // go through, because it switches Handle() to scaling from the height.
    if (Value == height_ && size_ == 0)
        return;
    height_ = Value;
    size_ = 0;
    Changed();
}

int TFont::Size() const
{
    return size_ != 0 ? size_ : -MulDiv(height_, 72, DefaultPixelsPerInch);
}

void TFont::SetSize(int Value)
{
    // The point size is kept beside the rounded height so that Handle() rounds only once. With 96
    // as the default density, size 10 gives height -13; at 120 dpi the size gives 17 pixels, while
    // scaling the 13 would give 16.25.
    const int height = -MulDiv(Value, DefaultPixelsPerInch, 72);
    if (Value == size_ && height == height_)
        return;
    height_ = height;
    size_ = Value;
    Changed();
}

void TFont::SetPixelsPerInch(int Value)
{
    if (Value == pixelsPerInch_ || Value <= 0)
        return;
    pixelsPerInch_ = Value;
    Changed();
}

void TFont::SetColor(TColor Value)
{
    if (Value == color_)
        return;
    color_ = Value;
    Changed();
}

void TFont::SetCharset(int Value)
{
    if (Value == charset_)
        return;
    charset_ = Value;
    Changed();
}

void TFont::SetStyle(TFontStyles Value)
{
    if (Value == style_)
        return;
    style_ = Value;
    Changed();
}

void TFont::SetQuality(TFontQuality Value)
{
    if (Value == quality_)
        return;
    quality_ = Value;
    Changed();
}

void TFont::Changed()
{
    // The old handle may still be selected into a canvas's DC; it is replaced at the next use,
    // after the canvas has heard of the change and let go of it.
    stale_ = true;
    // Called after stale_ is set, so a listener that asks for Handle() already gets the new
    // attributes.
    if (OnChange)
        OnChange(this);
}

HFONT TFont::Handle()
{
    if (stale_ || !handle_) {
        LOGFONTW font{};
        // A negative lfHeight asks GDI for a character height, a positive one for a cell height
        // that includes internal leading.
        font.lfHeight =
            size_ != 0 ? -MulDiv(size_, pixelsPerInch_, 72) : ScaleToDpi(height_, pixelsPerInch_);
        font.lfWeight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
        font.lfItalic = style_.Contains(fsItalic);
        font.lfUnderline = style_.Contains(fsUnderline);
        font.lfStrikeOut = style_.Contains(fsStrikeOut);
        font.lfCharSet = static_cast<BYTE>(charset_);
        font.lfOutPrecision = OUT_DEFAULT_PRECIS;
        font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        // Lets quality_ be cast straight to lfQuality.
        static_assert(fqNonAntialiased == NONANTIALIASED_QUALITY &&
                      fqClearType == CLEARTYPE_QUALITY);
        font.lfQuality = static_cast<BYTE>(quality_);
        font.lfPitchAndFamily = DEFAULT_PITCH;
        // At most MaxNameLength code page 932 bytes, so never more UTF-16 units.
        const std::wstring face = Wide(name_);
        face.copy(font.lfFaceName, std::min<size_t>(face.size(), LF_FACESIZE - 1));
        // If creation fails, the exception leaves the old handle in place and stale_ set, so the
        // next call tries again.
        HFONT handle = CreateFontIndirectW(&font);
        if (!handle)
            RaiseLastOSError("CreateFontIndirectW");
        handle_.Reset(handle);
        stale_ = false;
    }
    return handle_.Get();
}

// Copies every attribute before a single notification. Equal fonts, including the font itself,
// cause none; OnChange stays with its owner.
void TFont::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TFont*>(Source);
    if (!source)
        return TPersistent::Assign(Source);
    if (name_ == source->name_ && height_ == source->height_ && size_ == source->size_ &&
        pixelsPerInch_ == source->pixelsPerInch_ && color_ == source->color_ &&
        charset_ == source->charset_ && style_ == source->style_ && quality_ == source->quality_)
        return;
    name_ = source->name_;
    height_ = source->height_;
    size_ = source->size_;
    pixelsPerInch_ = source->pixelsPerInch_;
    color_ = source->color_;
    charset_ = source->charset_;
    style_ = source->style_;
    quality_ = source->quality_;
    Changed();
}

// ---- TBrush

void TBrush::SetColor(TColor Value)
{
    if (Value == color_)
        return;
    color_ = Value;
    Changed();
}

void TBrush::SetStyle(TBrushStyle Value)
{
    if (Value == style_)
        return;
    style_ = Value;
    Changed();
}

void TBrush::Changed()
{
    stale_ = true;
    if (OnChange)
        OnChange(this);
}

HBRUSH TBrush::Handle()
{
    if (stale_ || !handle_) {
        const LOGBRUSH hollow{BS_HOLLOW, 0, 0};
        // A system colour is resolved here, when the brush is made, and stays in the cached handle
        // until the next change.
        HBRUSH handle =
            style_ == bsClear ? CreateBrushIndirect(&hollow) : CreateSolidBrush(ColorToRGB(color_));
        if (!handle)
            RaiseLastOSError("CreateSolidBrush");
        handle_.Reset(handle);
        stale_ = false;
    }
    return handle_.Get();
}

void TBrush::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TBrush*>(Source);
    if (!source)
        return TPersistent::Assign(Source);
    // Through the setters, so each value that differs sends its own notification.
    SetColor(source->color_);
    SetStyle(source->style_);
}

// ---- TCanvas

TCanvas::TCanvas()
{
    // The canvas depends on holding both OnChange slots: with another handler there, a font or
    // brush could be replaced while still selected into the DC.
    font_.OnChange = [this](TObject*) { ToolsChanged(); };
    brush_.OnChange = [this](TObject*) { ToolsChanged(); };
}

TCanvas::~TCanvas()
{
    // Restores the DC while font_ and brush_ still exist; they are destroyed after this body, when
    // their handles are no longer selected.
    SetHandle(nullptr);
}

HDC TCanvas::Handle()
{
    // CreateHandle gets the chance to supply a DC on demand; if there is still none, drawing is
    // refused with an exception.
    if (!dc_)
        CreateHandle();
    if (!dc_)
        throw EInvalidOperation("Canvas does not allow drawing");
    return dc_;
}

void TCanvas::SetHandle(HDC Value)
{
    if (Value == dc_)
        return;
    // Restoring to the recorded level also drops any states saved above it. Level 0 means SaveDC
    // failed, so there is nothing to restore.
    if (dc_ && savedLevel_ != 0)
        RestoreDC(dc_, savedLevel_);
    dc_ = Value;
    savedLevel_ = dc_ ? SaveDC(dc_) : 0;
}

void TCanvas::ToolsChanged()
{
    // Let go of the font and brush handles before their owners replace them.
    if (dc_) {
        // Both tools go, whichever changed; RequireFontAndBrush selects them again before the next
        // text call.
        SelectObject(dc_, GetStockObject(SYSTEM_FONT));
        SelectObject(dc_, GetStockObject(NULL_BRUSH));
    }
}

void TCanvas::RequireFontAndBrush()
{
    HDC dc = Handle();
    SelectObject(dc, font_.Handle());
    SelectObject(dc, brush_.Handle());
    SetTextColor(dc, ColorToRGB(font_.Color()));
    // The brush doubles as the text background: a clear brush leaves what is behind the letters
    // visible.
    if (brush_.Style() == bsClear) {
        SetBkMode(dc, TRANSPARENT);
    } else {
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, ColorToRGB(brush_.Color()));
    }
}

void TCanvas::FillRect(const RECT& Rect)
{
    // The brush is passed directly, not selected, so the DC's text settings stay as they are.
    HDC dc = Handle();
    ::FillRect(dc, &Rect, brush_.Handle());
}

// Draws with whatever font and colours the DC has selected. Rect is not const because DT_CALCRECT
// writes the measured size into it.
int DrawTextUtf8(HDC DC, std::string_view Text, RECT& Rect, UINT Flags)
{
    const std::wstring text = Wide(Text);
    return DrawTextW(DC, text.data(), static_cast<int>(text.size()), &Rect, Flags);
}

void TCanvas::TextOut(int X, int Y, std::string_view Text)
{
    // Must come first: it also makes sure that dc_, used directly below, is there.
    RequireFontAndBrush();
    const std::wstring text = Wide(Text);
    ::TextOutW(dc_, X, Y, text.data(), static_cast<int>(text.size()));
}

SIZE TCanvas::TextExtent(std::string_view Text)
{
    // Measuring needs the real font in a DC, so this can create the DC or throw just as drawing
    // does.
    RequireFontAndBrush();
    SIZE size{};
    const std::wstring text = Wide(Text);
    GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size);
    return size;
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic)
{
    if (Graphic && !Graphic->Empty())
        Graphic->Draw(*this, RECT{X, Y, X + Graphic->Width(), Y + Graphic->Height()});
}

void TCanvas::StretchDraw(const RECT& Rect, TGraphic* Graphic)
{
    if (Graphic && !Graphic->Empty())
        Graphic->Draw(*this, Rect);
}

void TCanvas::CopyRect(const RECT& Dest, TCanvas* Canvas, const RECT& Source)
{
    HDC target = Handle();
    HDC source = Canvas->Handle();
    // Differing sizes stretch the pixels; copyMode_ is the raster operation.
    StretchBlt(target, Dest.left, Dest.top, Dest.right - Dest.left, Dest.bottom - Dest.top, source,
               Source.left, Source.top, Source.right - Source.left, Source.bottom - Source.top,
               static_cast<DWORD>(copyMode_));
}

// ---- TGraphic

void TGraphic::Changed()
{
    if (OnChange)
        OnChange(this);
}

// ---- TIcon

void TIcon::Adopt(IconHandle handle)
{
    // Takes ownership without notifying; callers that change a visible icon call Changed
    // themselves. The size stays 0 x 0 for a null handle or when the icon can't be queried.
    handle_ = std::move(handle);
    width_ = height_ = 0;
    if (HICON icon = handle_.Get()) {
        ICONINFO info{};
        if (GetIconInfo(icon, &info)) {
            BITMAP bitmap{};
            if (info.hbmMask && GetObjectW(info.hbmMask, sizeof bitmap, &bitmap)) {
                width_ = bitmap.bmWidth;
                // A monochrome icon has no colour bitmap; its mask stacks two images, so a 32 x 64
                // mask means a 32 x 32 icon.
                height_ = info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2;
            }
            // GetIconInfo makes copies of both bitmaps for the caller.
            const BitmapHandle color(info.hbmColor);
            const BitmapHandle mask(info.hbmMask);
        }
    }
}

void TIcon::SetHandle(IconHandle Value)
{
    if (!Value && !handle_)
        return;
    Adopt(std::move(Value));
    Changed();
}

void TIcon::LoadFromResourceName(HINSTANCE Instance, const char* ResourceName, int Size)
{
    // Size is in layout units and scaled to the screen. Size 0 goes with LR_DEFAULTSIZE, which
    // picks the system's icon size.
    const int pixels = ScaleToDpi(Size, ScreenPixelsPerInch());
    auto handle = static_cast<HICON>(LoadImageW(Instance, Wide(ResourceName).c_str(), IMAGE_ICON,
                                                pixels, pixels, Size ? 0 : LR_DEFAULTSIZE));
    if (!handle)
        RaiseLastOSError("LoadImageW");
    SetHandle(IconHandle(handle));
}

void TIcon::Draw(TCanvas& Canvas, const RECT& Rect)
{
    DrawIconEx(Canvas.Handle(), Rect.left, Rect.top, handle_.Get(), Rect.right - Rect.left,
               Rect.bottom - Rect.top, 0, nullptr, DI_NORMAL);
}

void TIcon::LoadFromFile(const std::string& FileName)
{
    // Loaded before the current icon is touched, so a bad file throws and leaves it as it was.
    auto handle = static_cast<HICON>(LoadImageW(nullptr, Wide(FileName).c_str(), IMAGE_ICON, 0, 0,
                                                LR_LOADFROMFILE | LR_DEFAULTSIZE));
    if (!handle)
        throw EInvalidGraphic("Icon image is not valid");
    SetHandle(IconHandle(handle));
}

std::unique_ptr<TGraphic> TIcon::Clone() const
{
    auto copy = std::make_unique<TIcon>();
    // Adopt suffices: nobody listens to the new copy yet.
    if (handle_)
        copy->Adopt(IconHandle(CopyIcon(handle_.Get())));
    return copy;
}

void TIcon::Assign(TPersistent* Source)
{
    if (!Source) {
        SetHandle(IconHandle{});
        return;
    }
    auto* source = dynamic_cast<TIcon*>(Source);
    if (!source)
        return TGraphic::Assign(Source);
    if (source == this)
        return;
    // The handle is duplicated, since each TIcon owns its own.
    Adopt(IconHandle(source->handle_ ? CopyIcon(source->handle_.Get()) : nullptr));
    Changed();
}

// ---- TPicture

void TPicture::SetGraphic(const TGraphic* Value)
{
    // The caller keeps its graphic. Cloning comes before the old one is released, so passing the
    // picture's own graphic works too.
    TakeGraphic(Value ? Value->Clone() : nullptr);
}

void TPicture::TakeGraphic(std::unique_ptr<TGraphic> Value)
{
    graphic_ = std::move(Value);
    // Replaces any handler the graphic had, so later edits to it in place are reported as changes
    // of the picture.
    if (graphic_)
        graphic_->OnChange = [this](TObject*) { Changed(); };
    Changed();
}

void TPicture::Assign(TPersistent* Source)
{
    if (!Source)
        return SetGraphic(nullptr);
    // An empty source picture has a null graphic, which clears this one as well.
    if (auto* picture = dynamic_cast<TPicture*>(Source))
        return SetGraphic(picture->Graphic());
    if (auto* graphic = dynamic_cast<TGraphic*>(Source))
        return SetGraphic(graphic);
    TPersistent::Assign(Source);
}

void TPicture::Changed()
{
    if (OnChange)
        OnChange(this);
}
