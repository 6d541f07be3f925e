#include "toolkit/Handles.h"

#include "toolkit/SysUtils.h"

namespace detail {
std::atomic<long> liveGdiHandles{0};
}

long LiveGdiHandles()
{
    return detail::liveGdiHandles.load();
}

WindowDC::WindowDC(HWND window) : window_(window), dc_(GetDC(window))
{
    if (!dc_)
        RaiseLastOSError("GetDC");
}

WindowDC::~WindowDC()
{
    ReleaseDC(window_, dc_);
}

namespace {
HDC NewMemoryDC(HDC reference)
{
    HDC dc = CreateCompatibleDC(reference);
    if (!dc)
        RaiseLastOSError("CreateCompatibleDC");
    return dc;
}

// A 32-bit DIB section: under Wine it is markedly faster to make and copy than a compatible
// bitmap, and as fast on Windows.
HBITMAP NewBufferBitmap(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width > 0 ? width : 1;
    info.bmiHeader.biHeight = -(height > 0 ? height : 1);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        RaiseLastOSError("CreateDIBSection");
    return bitmap;
}
} // namespace

OffscreenBuffer::OffscreenBuffer(HDC reference, int width, int height)
    : dc_(NewMemoryDC(reference)), bitmap_(NewBufferBitmap(width, height)),
      selection_(dc_.Get()), width_(width), height_(height)
{
    SelectObject(dc_.Get(), bitmap_.Get());
}
