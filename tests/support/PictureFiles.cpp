/*
 * Builds Windows bitmap files in memory and saves pictures of windows. BitmapBytes lays out
 * headers, palette and zeroed pixel rows, and BitmapFile and PaletteBitmapFile fill the rows from
 * a callback that takes picture coordinates. SaveScreenshot copies the window's area of the screen
 * into a Dib24, runs it through BitmapFile and writes the result to ScreenshotFolder.
 */
#include "support/PictureFiles.h"

#include "support/QimTest.h"
#include "toolkit/SysUtils.h"

#include <cstring>
#include <fstream>

namespace {

// An uncompressed bottom-up bitmap file with its headers and palette written and every pixel 0;
// `row(y)` gives the bytes of picture row y (0 is the top).
struct BitmapBytes {
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 is
    // 3, so the stride is 12, of which 9 bytes carry colour.
    BitmapBytes(int width, int height, int bitCount, const std::vector<COLORREF>& palette)
        : stride(((static_cast<size_t>(width) * static_cast<size_t>(bitCount) + 31) / 32) * 4),
          height(height), pixels(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) +
                                 palette.size() * sizeof(RGBQUAD))
    {
        bytes.resize(pixels + stride * static_cast<size_t>(height));
        BITMAPFILEHEADER file{};
        file.bfType = 0x4D42;
        file.bfSize = static_cast<DWORD>(bytes.size());
        file.bfOffBits = static_cast<DWORD>(pixels);
        BITMAPINFOHEADER info{};
        info.biSize = sizeof info;
        info.biWidth = width;
        info.biHeight = height;
        info.biPlanes = 1;
        info.biBitCount = static_cast<WORD>(bitCount);
        info.biCompression = BI_RGB;
        info.biClrUsed = static_cast<DWORD>(palette.size());
        std::memcpy(bytes.data(), &file, sizeof file);
        std::memcpy(bytes.data() + sizeof file, &info, sizeof info);
        // RGBQUAD consists of single bytes, so it can be written in place at any offset. The
        // headers are copied instead, because the second starts at byte 14, which is not aligned
        // for its fields.
        auto* colors = reinterpret_cast<RGBQUAD*>(bytes.data() + sizeof file + sizeof info);
        for (size_t i = 0; i < palette.size(); ++i)
            colors[i] =
                RGBQUAD{GetBValue(palette[i]), GetGValue(palette[i]), GetRValue(palette[i]), 0};
    }
    // The file stores the bottom row first, so with height 3 row(0) is the third stride of the
    // pixel area. `y` must be from 0 to height - 1.
    unsigned char* row(int y)
    {
        return bytes.data() + pixels + stride * static_cast<size_t>(height - 1 - y);
    }

    size_t stride;
    int height;
    size_t pixels;
    std::vector<unsigned char> bytes;
};

} // namespace

std::vector<unsigned char> BitmapFile(int width, int height,
                                      const std::function<COLORREF(int x, int y)>& pixel)
{
    BitmapBytes file(width, height, 24, {});
    for (int y = 0; y < height; ++y) {
        unsigned char* row = file.row(y);
        for (int x = 0; x < width; ++x) {
            const COLORREF color = pixel(x, y);
            row[x * 3] = GetBValue(color);
            row[x * 3 + 1] = GetGValue(color);
            row[x * 3 + 2] = GetRValue(color);
        }
    }
    return file.bytes;
}

std::vector<unsigned char>
PaletteBitmapFile(int width, int height, const std::vector<COLORREF>& palette,
                  const std::function<unsigned char(int x, int y)>& index)
{
    BitmapBytes file(width, height, 8, palette);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = file.row(y);
        // Values from `index` go in as they come, so each must be below the palette's size.
        for (int x = 0; x < width; ++x)
            row[x] = index(x, y);
    }
    return file.bytes;
}

std::string ScreenshotFolder()
{
    const std::string exe = ModuleFileName();
    const std::string folder = exe.substr(0, exe.size() - ExtractFileName(exe).size());
    const std::string directory = folder + "..\\screenshots";
    CreateDirectoryW(Wide(directory).c_str(), nullptr);
    return directory;
}

std::unique_ptr<Dib24> SaveScreenshot(HWND window, const std::string& name)
{
    // Has the window paint what is pending first, since the copy is taken from the screen and not
    // from the window.
    UpdateWindow(window);
    RECT rect{};
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    auto shot = std::make_unique<Dib24>(width, height);
    HDC screen = GetDC(nullptr);
    BitBlt(shot->DC(), 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    const auto bytes = BitmapFile(width, height, [&](int x, int y) { return shot->Pixel(x, y); });
    // Binary mode keeps a byte 10 from being written as 13, 10. The temporary stream closes at the
    // end of the statement, before the function returns.
    std::ofstream(ScreenshotFolder() + "\\" + name + ".bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return shot;
}
