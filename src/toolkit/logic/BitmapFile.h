#pragma once
// Windows bitmap files checked before GDI draws them from their bytes: GDI trusts the
// headers and would read past the end of a file that is cut short.

#include <cstddef>
#include <span>

// Whether the bytes are a bitmap file whose headers, colour table and pixel rows (or run-length
// stream up to its end mark) all lie inside it. Only uncompressed, bit-field and run-length
// files of 1, 4, 8, 16, 24 or 32 bits per pixel pass. When it is, `pixels` (if given) receives
// where the pixel rows begin.
bool BitmapFileIsComplete(std::span<const unsigned char> file, std::size_t* pixels = nullptr);
