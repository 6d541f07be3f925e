#pragma once
// Windows bitmap files checked before the platform's loader reads them: the loader trusts the
// headers and reads past the end of a file that is cut short.

#include <span>

// Whether the bytes are a bitmap file whose headers, colour table and pixel rows (or run-length
// stream up to its end mark) all lie inside it. Only uncompressed, bit-field and run-length
// files of 1, 4, 8, 16, 24 or 32 bits per pixel pass.
bool BitmapFileIsComplete(std::span<const unsigned char> file);
