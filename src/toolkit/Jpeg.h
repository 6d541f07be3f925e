#pragma once
// The JPEG picture: the file's compressed bytes, kept, and a 24-bit bitmap decoded from them at the
// coarsest of libjpeg's scales (1/1, 1/2, 1/4, 1/8) that still covers the size it is shown at. A
// photograph of many megapixels behind a small window then costs little more than its file, and a
// large file is kept in a private temporary copy rather than in memory. A file that cannot be
// read, is no JPEG, is damaged or too large raises EInvalidGraphic and leaves the picture empty.

#include "toolkit/ScaledPicture.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class TJPEGImage : public TScaledPicture {
public:
    TJPEGImage();

    // The denominator of the scale the pixels are kept at: 1, 2, 4 or 8; the kept pixels are
    // Width() / Scale() by Height() / Scale() rounded up.
    int Scale() const { return scale_; }

protected:
    void Decode(const std::vector<unsigned char>& Data, SIZE Shown) override;
    bool WantsFinerFor(SIZE Shown) const override;
    std::unique_ptr<TScaledPicture> NewEmpty() const override;
    void Clear() override;
    void CopyFrom(const TScaledPicture& Source) override;

private:
    int scale_ = 1;
};
