#pragma once
// The bitmap picture: a top-down DIB section whose rows can be written directly and drawn on
// through a canvas.

#include "toolkit/Graphics.h"
#include "toolkit/Handles.h"

#include <windows.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

// pfDevice is a 32-bit DIB (blue, green, red, unused per pixel): as fast to blit as a device
// bitmap, yet its rows stay directly addressable.
enum TPixelFormat { pfDevice, pf24bit, pf32bit };

class TBitmap;

// The canvas of a bitmap: a memory DC that holds the bitmap, made on first use.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap& Bitmap) : bitmap_(Bitmap) {}
    ~TBitmapCanvas() override;

    // Lets go of the DC (the bitmap is about to be replaced); the next use makes a new one.
    void FreeHandle();

protected:
    void CreateHandle() override;

private:
    TBitmap& bitmap_;
    MemoryDCHandle dc_;
    std::optional<SavedDC> selection_;
};

class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    TBitmap(int AWidth, int AHeight, TPixelFormat AFormat = pf24bit);
    ~TBitmap() override;

    TPixelFormat PixelFormat() const { return format_; }
    // Converts the pixels to the new format.
    void SetPixelFormat(TPixelFormat Value);
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetWidth(int Value) { SetSize(Value, height_); }
    void SetHeight(int Value) { SetSize(width_, Value); }
    // Keeps the pixels that lie inside both sizes; new pixels are black. A width or height of 0
    // or less makes the bitmap empty.
    void SetSize(int AWidth, int AHeight);

    // The bytes of row y (0 is the top): blue, green, red per pixel, plus an unused byte in the
    // 32-bit formats. Rows are BytesPerLine() apart. Raises EInvalidOperation outside 0..Height-1.
    unsigned char* ScanLine(int y);
    std::size_t BytesPerLine() const { return stride_; }

    // The DIB section, owned by the bitmap; null while it is empty.
    HBITMAP Handle() const { return dib_.Get(); }
    TBitmapCanvas* Canvas();

    // Stretches the whole bitmap over the rectangle, pixel for pixel (no colour blending), in
    // the canvas's copy mode.
    void Draw(TCanvas& ACanvas, const RECT& Rect) override;
    // Reads a Windows bitmap file. An empty file gives an empty bitmap. A file that cannot be
    // read or is no bitmap raises EInvalidGraphic and leaves the bitmap empty.
    void LoadFromFile(const std::string& FileName) override;
    std::unique_ptr<TGraphic> Clone() const override;
    // Copies a bitmap; another graphic is drawn onto a 24-bit bitmap of its size; null empties.
    void Assign(TPersistent* Source) override;
    // Copies another bitmap's size, format and pixels.
    void CopyPixelsFrom(const TBitmap& Source);

private:
    // Replaces the DIB section with a new one; returns the old one for copying from.
    BitmapHandle Recreate(int width, int height, TPixelFormat format);

    BitmapHandle dib_;
    unsigned char* bits_ = nullptr;
    std::size_t stride_ = 0;
    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_ = pfDevice;
    std::unique_ptr<TBitmapCanvas> canvas_;
};

// Draws the bitmap stretched over the rectangle with StretchBlt in halftone mode, so that a picture
// shrunk to a small window averages its pixels instead of dropping them; in the canvas's copy mode.
// Nothing for an empty bitmap.
void DrawAveraged(TBitmap& Pixels, TCanvas& Canvas, const RECT& Rect);
