/*
 * Makes the Win32 objects the owner classes hold, and raises EOSError at once when a call fails,
 * so a caller never receives an empty owner. The off-screen buffer combines these pieces: a memory
 * DC, a DIB section and a saved DC state.
 */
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
    // Raising here means the destructor never runs, so ReleaseDC is not called with a null DC.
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
BitmapHandle NewBufferBitmap(int width, int height)
{
    void* bits = nullptr;
    // CreateDIBSection refuses a zero size, so 0 by 20 becomes a 1 by 20 bitmap, while the
    // buffer's Width() still returns 0.
    return NewTopDownDib(width > 0 ? width : 1, height > 0 ? height : 1, 32, &bits);
}
} // namespace

BitmapHandle NewTopDownDib(int width, int height, int bitsPerPixel, void** bits)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height puts row 0 first in memory.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
    info.bmiHeader.biCompression = BI_RGB;
    *bits = nullptr;
    // The pixels belong to the bitmap: the pointer in bits dies with it.
    BitmapHandle bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0));
    if (!bitmap || !*bits)
        RaiseLastOSError("CreateDIBSection");
    return bitmap;
}

WindowHandle NewHiddenWindow(const char* className, WNDPROC procedure, HWND parent, DWORD exStyle,
                             DWORD style)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring name = Wide(className);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = name.c_str();
    // Registered once; a second registration fails harmlessly.
    RegisterClassExW(&windowClass);
    WindowHandle window(CreateWindowExW(exStyle, name.c_str(), L"", style, 0, 0, 0, 0, parent,
                                        nullptr, instance, nullptr));
    if (!window)
        RaiseLastOSError("CreateWindowExW");
    return window;
}

OffscreenBuffer::OffscreenBuffer(HDC reference, int width, int height)
    : dc_(NewMemoryDC(reference)), bitmap_(NewBufferBitmap(width, height)),
      selection_(dc_.Get()), width_(width), height_(height)
{
    // Must follow selection_'s SaveDC. Members are destroyed in reverse order, so the restore
    // deselects the bitmap before it is deleted, and the DC goes last.
    SelectObject(dc_.Get(), bitmap_.Get());
}
