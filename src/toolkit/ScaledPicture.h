#pragma once
// Pictures decoded at the size they are shown: the file's bytes are kept and the pixels decoded
// from them only as fine as the window shows them, so that a picture of many megapixels behind a
// small window costs little more than its file. A larger window has them decoded again from the
// kept bytes: the file may have changed or gone since.

#include "toolkit/Bitmap.h"
#include "toolkit/Graphics.h"
#include "toolkit/Handles.h"

#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// A picture file's bytes; large files go to a private temporary copy rather than staying in
// memory.
class TKeptBytes {
public:
    explicit TKeptBytes(std::vector<unsigned char>&& Bytes);

    // The kept bytes, or those of the copy read into Buffer. Raises EOSError or EInvalidGraphic
    // when the copy cannot be read back.
    const std::vector<unsigned char>& Bytes(std::vector<unsigned char>& Buffer) const;

private:
    std::size_t size_;
    std::vector<unsigned char> bytes_;
    KernelHandle copy_;
};

class TScaledPicture : public TGraphic {
public:
    // The picture's own size, whatever is kept.
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // The size the next load expects to be drawn at; 0 x 0 (the default) keeps the whole picture.
    void SetShownSize(int AWidth, int AHeight);
    // Decodes the file. An empty file gives an empty picture. A file that cannot be read, is
    // damaged or too large raises EInvalidGraphic and leaves the picture empty.
    void LoadFromFile(const std::string& FileName) final;
    // Draws the kept pixels stretched over the rectangle, averaged (see DrawAveraged); a rectangle
    // larger than the kept pixels cover has them decoded again finer first.
    void Draw(TCanvas& Canvas, const RECT& Rect) final;
    std::unique_ptr<TGraphic> Clone() const final;
    // Copies another picture of the same class; null empties this one.
    void Assign(TPersistent* Source) final;

    // The kept pixels: top-down rows of blue, green, red, each padded to 4 bytes; null when empty.
    HBITMAP Handle() const { return pixels_.Handle(); }

protected:
    explicit TScaledPicture(unsigned long long MaxFileSize) : maxFileSize_(MaxFileSize) {}

    // Decodes the bytes into the pixels (and sets the own size) for the shown size; on failure
    // the pixels are empty and EInvalidGraphic is raised.
    virtual void Decode(const std::vector<unsigned char>& Data, SIZE Shown) = 0;
    // Whether drawing at this size wants finer pixels than those kept.
    virtual bool WantsFinerFor(SIZE Shown) const = 0;
    virtual std::unique_ptr<TScaledPicture> NewEmpty() const = 0;
    virtual void Clear();
    virtual void CopyFrom(const TScaledPicture& Source);
    // After a decode of a picture stored `StoredWidth` x `StoredHeight` with this Exif
    // orientation: turns the kept pixels upright and sets the own size to the upright one.
    void SetUpright(int Orientation, int StoredWidth, int StoredHeight);

    int width_ = 0;
    int height_ = 0;
    SIZE shown_{};
    TBitmap pixels_;

private:
    const unsigned long long maxFileSize_;
    // Shared by copies: the bytes never change once read.
    std::shared_ptr<const TKeptBytes> data_;
};
