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

HBITMAP NewCompatibleBitmap(HDC reference, int width, int height)
{
    HBITMAP bitmap =
        CreateCompatibleBitmap(reference, width > 0 ? width : 1, height > 0 ? height : 1);
    if (!bitmap)
        RaiseLastOSError("CreateCompatibleBitmap");
    return bitmap;
}
} // namespace

OffscreenBuffer::OffscreenBuffer(HDC reference, int width, int height)
    : dc_(NewMemoryDC(reference)), bitmap_(NewCompatibleBitmap(reference, width, height)),
      selection_(dc_.Get()), width_(width), height_(height)
{
    SelectObject(dc_.Get(), bitmap_.Get());
}
