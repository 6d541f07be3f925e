#pragma once
// Graphics: colours, fonts, brushes, the canvas that draws on a borrowed DC, and the picture
// classes.

#include "toolkit/Classes.h"
#include "toolkit/Handles.h"
#include "toolkit/SysUtils.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// 0x00BBGGRR for an RGB colour; the top byte 0x80 names a system colour by its COLOR_ index.
using TColor = std::int32_t;

constexpr TColor SystemColor(int index)
{
    return static_cast<TColor>(0x80000000u | unsigned(index));
}

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clWindow = SystemColor(COLOR_WINDOW);
constexpr TColor clWindowText = SystemColor(COLOR_WINDOWTEXT);
constexpr TColor clHighlight = SystemColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = SystemColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = SystemColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = SystemColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText = SystemColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText = SystemColor(COLOR_BTNTEXT);
constexpr TColor clBtnHighlight = SystemColor(COLOR_BTNHIGHLIGHT);
constexpr TColor clInfoBk = SystemColor(COLOR_INFOBK);

// The RGB value of a colour, system colours looked up now.
COLORREF ColorToRGB(TColor color);

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;

// Font quality as given to CreateFont; tests use fqNonAntialiased for exact two-colour text.
enum TFontQuality { fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType };

// Dots per inch of the screen, the unit between font sizes in points and heights in pixels.
int ScreenPixelsPerInch();

// A memory DC compatible with the screen, made on first use and kept for the process: text is
// measured on it, which costs a small part of borrowing the screen's DC each time. Whoever selects
// something into it restores it before returning.
HDC MeasuringDC();

class TFont : public TPersistent {
public:
    // The longest face name a font holds, in code page 932 bytes as the platform once counted.
    static constexpr size_t MaxNameLength = LF_FACESIZE - 1;

    TFont();

    const std::string& Name() const { return name_; }
    void SetName(std::string_view Value);
    // Height in pixels at 96 dpi; negative for the character height, as in a LOGFONT.
    int Height() const { return height_; }
    void SetHeight(int Value);
    // Points, the same at any DPI.
    int Size() const;
    void SetSize(int Value);
    // The DPI the font is made for (the screen's, or that of the window it shows in): its
    // handle's height is Height scaled to it.
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int Value);
    TColor Color() const { return color_; }
    void SetColor(TColor Value);
    int Charset() const { return charset_; }
    void SetCharset(int Value);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles Value);
    TFontQuality Quality() const { return quality_; }
    void SetQuality(TFontQuality Value);

    // Created on first use after a change; owned by the font.
    HFONT Handle();

    void Assign(TPersistent* Source) override;

    TNotifyEvent OnChange;

private:
    void Changed();

    std::string name_;
    int height_;
    // The size in points when it was given in points (0 otherwise): made at any DPI from the
    // points themselves, not from the height rounded to 96 dpi.
    int size_ = 0;
    int pixelsPerInch_;
    TColor color_ = clWindowText;
    int charset_ = DEFAULT_CHARSET;
    TFontStyles style_;
    TFontQuality quality_ = fqDefault;
    FontHandle handle_;
    bool stale_ = true;
};

enum TBrushStyle { bsSolid, bsClear };

class TBrush : public TPersistent {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor Value);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle Value);
    HBRUSH Handle();
    void Assign(TPersistent* Source) override;

    TNotifyEvent OnChange;

private:
    void Changed();

    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
    BrushHandle handle_;
    bool stale_ = true;
};

class TGraphic;

// DrawText for the program's text, laid out in Rect by Flags (DT_CALCRECT measures into Rect).
int DrawTextUtf8(HDC DC, std::string_view Text, RECT& Rect, UINT Flags);

// Draws on a DC it borrows. Giving it a DC saves the DC's state; taking the DC away restores it, so
// the canvas leaves every DC as it found it.
class TCanvas : public TPersistent {
public:
    TCanvas();
    ~TCanvas() override;

    HDC Handle();
    bool HandleAllocated() const { return dc_ != nullptr; }
    void SetHandle(HDC Value);

    TFont* Font() { return &font_; }
    TBrush* Brush() { return &brush_; }
    int CopyMode() const { return copyMode_; }
    void SetCopyMode(int Value) { copyMode_ = Value; }

    void FillRect(const RECT& Rect);
    void TextOut(int X, int Y, std::string_view Text);
    SIZE TextExtent(std::string_view Text);
    int TextWidth(std::string_view Text) { return TextExtent(Text).cx; }
    int TextHeight(std::string_view Text) { return TextExtent(Text).cy; }
    void Draw(int X, int Y, TGraphic* Graphic);
    void StretchDraw(const RECT& Rect, TGraphic* Graphic);
    // Copies a rectangle of another canvas into a rectangle of this one, stretched to fit, in this
    // canvas's copy mode.
    void CopyRect(const RECT& Dest, TCanvas* Canvas, const RECT& Source);

    // Selects the font and brush into the DC and sets the text colour and background mode.
    void RequireFontAndBrush();

protected:
    // Gives a canvas that makes its own DC (a bitmap's) the chance to make it on demand.
    virtual void CreateHandle() {}

private:
    // The font or the brush changed: their old handles are about to go.
    void ToolsChanged();

    HDC dc_ = nullptr;
    int savedLevel_ = 0;
    TFont font_;
    TBrush brush_;
    int copyMode_ = SRCCOPY;
};

// Lends a DC to a canvas for a scope: the canvas draws on it and, at the end, gives it back with
// its own objects deselected.
class TCanvasBorrow {
public:
    TCanvasBorrow(TCanvas& Canvas, HDC DC) : canvas_(Canvas) { canvas_.SetHandle(DC); }
    ~TCanvasBorrow() { canvas_.SetHandle(nullptr); }
    TCanvasBorrow(const TCanvasBorrow&) = delete;
    TCanvasBorrow& operator=(const TCanvasBorrow&) = delete;

private:
    TCanvas& canvas_;
};

// A picture of some kind: bitmap, icon, JPEG.
class TGraphic : public TPersistent {
public:
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const { return Width() == 0 || Height() == 0; }
    // Draws the picture stretched over the rectangle.
    virtual void Draw(TCanvas& Canvas, const RECT& Rect) = 0;
    // Raises an Exception when the file cannot be opened or is not a picture of this kind.
    virtual void LoadFromFile(const std::string& FileName) = 0;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;

    TNotifyEvent OnChange;

protected:
    void Changed();
};

// Raised when a file is not a picture of the kind that reads it.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

class TIcon : public TGraphic {
public:
    TIcon() = default;

    HICON Handle() const { return handle_.Get(); }
    // Takes ownership of the icon; an empty handle clears the picture.
    void SetHandle(IconHandle Value);
    // Loads an icon resource of the module at the given size in 96-dpi pixels, made at the
    // screen's DPI (0 for the system's icon size).
    void LoadFromResourceName(HINSTANCE Instance, const char* ResourceName, int Size = 0);

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool Empty() const override { return !handle_; }
    void Draw(TCanvas& Canvas, const RECT& Rect) override;
    void LoadFromFile(const std::string& FileName) override;
    std::unique_ptr<TGraphic> Clone() const override;
    void Assign(TPersistent* Source) override;

private:
    void Adopt(IconHandle handle);

    IconHandle handle_;
    int width_ = 0;
    int height_ = 0;
};

// Holds one picture of any kind, copied in by assignment or handed over.
class TPicture : public TPersistent {
public:
    TGraphic* Graphic() const { return graphic_.get(); }
    // Takes a copy of the graphic; null leaves the picture empty.
    void SetGraphic(const TGraphic* Value);
    // Takes the graphic itself, with no copy of its pixels; null leaves the picture empty.
    void TakeGraphic(std::unique_ptr<TGraphic> Value);
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }
    void Assign(TPersistent* Source) override;

    TNotifyEvent OnChange;

private:
    void Changed();

    std::unique_ptr<TGraphic> graphic_;
};
