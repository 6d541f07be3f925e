#pragma once
// Pictures of the formats the system's imaging component decodes (PNG, GIF, TIFF, icons and
// whatever codecs are installed): like the JPEG picture, the file's bytes are kept and the pixels
// are decoded at the size shown, shrunk by the platform's high-quality scaler, so a picture of
// many megapixels behind a small window costs little more than its file. The picture is the first
// frame of an animation, the first page of a document, the largest image of an icon. Transparent
// pixels are composed over the window colour once, when loaded: drawing is an opaque copy. A file
// that no decoder takes, that is damaged or too large raises EInvalidGraphic and leaves the
// picture empty.

#include "toolkit/ScaledPicture.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

// A format the installed decoders read: a short name and its extensions (".png"), lower case.
struct TPictureFormat {
    std::string Name;
    std::vector<std::string> Extensions;
};

class TWICImage : public TScaledPicture {
public:
    TWICImage();

    // The formats the installed decoders read, found once per process; the decoders of JPEG and
    // bitmap files are left to their own classes. Empty when the imaging component is missing.
    static const std::vector<TPictureFormat>& Formats();
    // The extensions of JPEG and bitmap files, lower case: ".jpg", ".jpeg", ".jpe" and ".bmp",
    // and whatever else the installed JPEG and bitmap decoders declare (".jfif", ".dib").
    static const std::vector<std::string>& JpegExtensions();
    static const std::vector<std::string>& BitmapExtensions();
    // Whether a file extension (".png", any letter case) is one of Formats().
    static bool Reads(const std::string& Extension);

    // The size of the kept pixels: the smallest of the picture's proportions that covers the
    // shown size, at most the picture's own.
    SIZE KeptSize() const { return SIZE{pixels_.Width(), pixels_.Height()}; }

protected:
    void Decode(const std::vector<unsigned char>& Data, SIZE Shown) override;
    bool WantsFinerFor(SIZE Shown) const override;
    std::unique_ptr<TScaledPicture> NewEmpty() const override;
};
