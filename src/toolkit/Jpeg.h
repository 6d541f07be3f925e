#pragma once
// The JPEG picture: a file decoded once through libjpeg into a 24-bit bitmap.

#include "toolkit/Bitmap.h"
#include "toolkit/Graphics.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class TJPEGImage : public TGraphic {
public:
    TJPEGImage() = default;

    int Width() const override { return pixels_.Width(); }
    int Height() const override { return pixels_.Height(); }
    // Draws the picture stretched over the rectangle with StretchBlt in halftone mode, so that a
    // photograph shrunk to a small window averages its pixels instead of dropping them; in the
    // canvas's copy mode.
    void Draw(TCanvas& Canvas, const RECT& Rect) override;
    // Decodes the whole file. An empty file gives an empty picture. A file that cannot be read,
    // is no JPEG, is damaged or too large raises EInvalidGraphic and leaves the picture empty.
    void LoadFromFile(const std::string& FileName) override;
    std::unique_ptr<TGraphic> Clone() const override;
    // Copies another JPEG picture; null empties this one.
    void Assign(TPersistent* Source) override;

    // The decoded pixels: top-down rows of blue, green, red, each padded to 4 bytes; null when
    // empty.
    HBITMAP Handle() const { return pixels_.Handle(); }

private:
    void Decode(const std::vector<unsigned char>& Data);

    TBitmap pixels_;
};
