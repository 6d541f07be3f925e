#pragma once
// Pictures of the formats the system's imaging component decodes (PNG, GIF, TIFF, icons and
// whatever codecs are installed): like the JPEG picture, the file's bytes are kept and the pixels
// are decoded at the size shown, shrunk by the platform's high-quality scaler, so a picture of
// many megapixels behind a small window costs little more than its file. Transparent pixels are
// composed over the window colour once, when loaded: drawing is an opaque copy.

#include "toolkit/Bitmap.h"
#include "toolkit/Graphics.h"
#include "toolkit/KeptBytes.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

// A format the installed decoders read: a short name and its extensions (".png"), lower case.
struct TPictureFormat {
    std::string Name;
    std::vector<std::string> Extensions;
};

class TWICImage : public TGraphic {
public:
    TWICImage() = default;

    // The formats the installed decoders read, found once per process; the decoders of JPEG and
    // bitmap files are left to their own classes. Empty when the imaging component is missing.
    static const std::vector<TPictureFormat>& Formats();
    // Whether a file extension (".png", any letter case) is one of Formats().
    static bool Reads(const std::string& Extension);

    // The picture's own size, whatever size is kept: the first frame of an animation or the first
    // page of a document, the largest image of an icon.
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // Draws the kept pixels stretched over the rectangle, averaged; a rectangle larger than the
    // kept pixels has them decoded again at its size first.
    void Draw(TCanvas& Canvas, const RECT& Rect) override;
    // The size the next load expects to be drawn at; 0 x 0 (the default) keeps the whole picture.
    void SetShownSize(int AWidth, int AHeight);
    // Decodes the file. An empty file gives an empty picture. A file that cannot be read, that no
    // decoder takes, that is damaged or too large raises EInvalidGraphic and leaves the picture
    // empty.
    void LoadFromFile(const std::string& FileName) override;
    std::unique_ptr<TGraphic> Clone() const override;
    // Copies another picture of this class; null empties this one.
    void Assign(TPersistent* Source) override;

    // The kept pixels: 24-bit top-down rows, at most the picture's own size; null when empty.
    HBITMAP Handle() const { return pixels_.Handle(); }
    SIZE KeptSize() const { return SIZE{pixels_.Width(), pixels_.Height()}; }

private:
    void Decode(const std::vector<unsigned char>& Data, SIZE shown);
    void Clear();
    void CopyFrom(const TWICImage& Source);

    std::shared_ptr<const TKeptBytes> data_;
    int width_ = 0;
    int height_ = 0;
    SIZE shown_{};
    TBitmap pixels_;
};
