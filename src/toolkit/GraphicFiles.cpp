#include "toolkit/GraphicFiles.h"

#include "toolkit/Bitmap.h"
#include "toolkit/Jpeg.h"
#include "toolkit/SysUtils.h"
#include "toolkit/WicImage.h"
#include "toolkit/logic/JpegDecode.h"
#include "toolkit/logic/PictureSize.h"

#include <algorithm>

std::unique_ptr<TGraphic> NewGraphicForFile(const std::string& FileName, SIZE Shown)
{
    std::string extension = ExtractFileExt(FileName);
    // Only ASCII letters are folded: a double-byte character never matches these extensions.
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    const auto among = [&](const std::vector<std::string>& extensions) {
        return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
    };
    // The usual names first: asking the imaging component what it reads takes a while.
    std::unique_ptr<TGraphic> picture;
    if (extension == ".jpg" || extension == ".jpeg" || extension == ".jpe")
        picture = std::make_unique<TJPEGImage>();
    else if (extension == ".bmp")
        picture = std::make_unique<TBitmap>();
    else if (extension.size() <= 1)
        return nullptr;
    else if (among(TWICImage::JpegExtensions()))
        picture = std::make_unique<TJPEGImage>();
    else if (among(TWICImage::BitmapExtensions()))
        picture = std::make_unique<TBitmap>();
    else if (TWICImage::Reads(extension))
        picture = std::make_unique<TWICImage>();
    if (auto* scaled = dynamic_cast<TScaledPicture*>(picture.get()))
        scaled->SetShownSize(Shown.cx, Shown.cy);
    return picture;
}

bool KeptForShownSize(const TGraphic& Picture, SIZE Shown)
{
    if (Picture.Empty())
        return true;
    if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(&Picture))
        return jpeg->Scale() == JpegScaleFor(jpeg->Width(), jpeg->Height(), Shown.cx, Shown.cy);
    if (const auto* picture = dynamic_cast<const TWICImage*>(&Picture)) {
        // Any size between the two draws the same: the pixels are averaged down when drawn.
        const PictureSize needed =
            PictureSizeFor(picture->Width(), picture->Height(), Shown.cx, Shown.cy);
        const SIZE kept = picture->KeptSize();
        return kept.cx >= needed.width && kept.cy >= needed.height;
    }
    return true;
}
