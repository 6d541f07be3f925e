#pragma once
// The JPEG picture: the file's compressed bytes, kept, and a 24-bit bitmap decoded from them at the
// coarsest of libjpeg's scales (1/1, 1/2, 1/4, 1/8) that still covers the size it is shown at. A
// photograph of many megapixels behind a small window then costs little more than its file, and a
// large file is kept in a private temporary copy rather than in memory.

#include "toolkit/Bitmap.h"
#include "toolkit/Graphics.h"
#include "toolkit/KeptBytes.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class TJPEGImage : public TGraphic {
public:
    TJPEGImage() = default;

    // The picture's own size, whatever scale is kept.
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // Draws the picture stretched over the rectangle with StretchBlt in halftone mode, so that a
    // photograph shrunk to a small window averages its pixels instead of dropping them; in the
    // canvas's copy mode. A rectangle larger than the kept pixels has them decoded again at a
    // finer scale first (from the kept bytes: the file may have changed or gone since).
    void Draw(TCanvas& Canvas, const RECT& Rect) override;
    // The size the next load expects to be drawn at: the load keeps the coarsest scale that covers
    // it. 0 x 0 (the default) keeps the whole picture.
    void SetShownSize(int AWidth, int AHeight);
    // Decodes the file. An empty file gives an empty picture. A file that cannot be read, is no
    // JPEG, is damaged or too large raises EInvalidGraphic and leaves the picture empty.
    void LoadFromFile(const std::string& FileName) override;
    std::unique_ptr<TGraphic> Clone() const override;
    // Copies another JPEG picture; null empties this one.
    void Assign(TPersistent* Source) override;

    // The denominator of the scale the pixels are kept at: 1, 2, 4 or 8.
    int Scale() const { return scale_; }
    // The kept pixels: top-down rows of blue, green, red, each padded to 4 bytes, Width() / Scale()
    // by Height() / Scale() rounded up; null when empty.
    HBITMAP Handle() const { return pixels_.Handle(); }

private:
    void Decode(const std::vector<unsigned char>& Data, int scale);
    void Clear();
    void CopyFrom(const TJPEGImage& Source);

    // Shared by copies: the bytes never change once read.
    std::shared_ptr<const TKeptBytes> data_;
    int width_ = 0;
    int height_ = 0;
    int scale_ = 1;
    SIZE shown_{};
    TBitmap pixels_;
};
