#include "toolkit/GraphicFiles.h"

#include "toolkit/Bitmap.h"
#include "toolkit/Jpeg.h"
#include "toolkit/SysUtils.h"

std::unique_ptr<TGraphic> NewGraphicForFile(const std::string& FileName)
{
    std::string extension = ExtractFileExt(FileName);
    // Only ASCII letters are folded: a double-byte character never matches these extensions.
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (extension == ".jpg" || extension == ".jpeg")
        return std::make_unique<TJPEGImage>();
    if (extension == ".bmp")
        return std::make_unique<TBitmap>();
    return nullptr;
}
