/*
 * Counts the GDI objects, DCs and icons a test leaves unfreed by keeping their handles in one set.
 * The first GdiObjectWatch swaps the program's imports for wrappers, which call the system's entry
 * through a saved pointer and report handles to Made or Freed. A handle enters the set only while
 * a watch is alive, and Live gives the set's size. All watches and threads share the set and the
 * number of watches, so both are touched only under one mutex.
 */
#include "support/GdiObjects.h"
#include "support/ImportHook.h"

#include <windows.h>

#include <mutex>
#include <set>

namespace {

std::mutex lock;
// Handles of all kinds are kept as plain addresses, compared and never followed. Being a set, it
// holds a handle once even if GetDC returns the same one twice for a window with its own DC.
std::set<const void*> live;
int watches = 0;

void Made(const void* handle)
{
    const std::lock_guard guard(lock);
    // Null means the call failed and there is nothing to free. The test on `watches` keeps the set
    // from growing after the last watch ends, as the wrappers stay in place.
    if (handle && watches > 0)
        live.insert(handle);
}

void Freed(const void* handle)
{
    const std::lock_guard guard(lock);
    live.erase(handle);
}

// One counting replacement per call: `name##Real` keeps the system's entry.
#define MADE_BY(result, name, params, args)                                                        \
    result(WINAPI* name##Real) params = nullptr;                                                   \
    result WINAPI name##Counted params                                                             \
    {                                                                                              \
        result made = name##Real args;                                                             \
        Made(made);                                                                                \
        return made;                                                                               \
    }

// Each use defines two names, here CreateCompatibleDCReal, null until RedirectAll runs, and
// CreateCompatibleDCCounted. A call added to this list also needs its REDIRECT line below, or its
// wrapper is never reached.
MADE_BY(HDC, CreateCompatibleDC, (HDC dc), (dc))
MADE_BY(HDC, CreateDCA, (LPCSTR d, LPCSTR n, LPCSTR p, const DEVMODEA* m), (d, n, p, m))
MADE_BY(HDC, CreateICA, (LPCSTR d, LPCSTR n, LPCSTR p, const DEVMODEA* m), (d, n, p, m))
MADE_BY(HBITMAP, CreateCompatibleBitmap, (HDC dc, int w, int h), (dc, w, h))
MADE_BY(HBITMAP, CreateBitmap, (int w, int h, UINT p, UINT b, const void* bits), (w, h, p, b, bits))
MADE_BY(HBITMAP, CreateBitmapIndirect, (const BITMAP* bitmap), (bitmap))
MADE_BY(HBITMAP, CreateDIBSection,
        (HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset),
        (dc, info, usage, bits, section, offset))
MADE_BY(HBITMAP, CreateDIBitmap,
        (HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
         const BITMAPINFO* info, UINT usage),
        (dc, header, init, bits, info, usage))
MADE_BY(HBRUSH, CreateSolidBrush, (COLORREF color), (color))
MADE_BY(HBRUSH, CreateBrushIndirect, (const LOGBRUSH* brush), (brush))
MADE_BY(HBRUSH, CreatePatternBrush, (HBITMAP bitmap), (bitmap))
MADE_BY(HBRUSH, CreateHatchBrush, (int hatch, COLORREF color), (hatch, color))
MADE_BY(HPEN, CreatePen, (int style, int width, COLORREF color), (style, width, color))
MADE_BY(HPEN, CreatePenIndirect, (const LOGPEN* pen), (pen))
MADE_BY(HFONT, CreateFontIndirectA, (const LOGFONTA* font), (font))
MADE_BY(HFONT, CreateFontIndirectW, (const LOGFONTW* font), (font))
MADE_BY(HRGN, CreateRectRgn, (int l, int t, int r, int b), (l, t, r, b))
MADE_BY(HRGN, CreateRectRgnIndirect, (const RECT* rect), (rect))
MADE_BY(HRGN, CreateEllipticRgn, (int l, int t, int r, int b), (l, t, r, b))
MADE_BY(HPALETTE, CreatePalette, (const LOGPALETTE* palette), (palette))
MADE_BY(HPALETTE, CreateHalftonePalette, (HDC dc), (dc))
MADE_BY(HDC, GetDC, (HWND window), (window))
MADE_BY(HDC, GetWindowDC, (HWND window), (window))
MADE_BY(HDC, GetDCEx, (HWND window, HRGN clip, DWORD flags), (window, clip, flags))
MADE_BY(HICON, CopyIcon, (HICON icon), (icon))
MADE_BY(HICON, CreateIconIndirect, (ICONINFO * info), (info))
MADE_BY(HICON, CreateIconFromResourceEx,
        (BYTE * bits, DWORD size, BOOL icon, DWORD version, int w, int h, UINT flags),
        (bits, size, icon, version, w, h, flags))
MADE_BY(HANDLE, CopyImage, (HANDLE image, UINT type, int w, int h, UINT flags),
        (image, type, w, h, flags))
#undef MADE_BY

// Shared images belong to the system and are never freed by their user.
HANDLE(WINAPI* LoadImageWRealEntry)(HINSTANCE, LPCWSTR, UINT, int, int, UINT) = nullptr;
HANDLE WINAPI LoadImageWCounted(HINSTANCE module, LPCWSTR name, UINT type, int w, int h, UINT flags)
{
    HANDLE made = LoadImageWRealEntry(module, name, type, w, h, flags);
    if (!(flags & LR_SHARED))
        Made(made);
    return made;
}

// GetIconInfo hands out copies of the icon's two bitmaps, which the caller must delete.
BOOL(WINAPI* GetIconInfoReal)(HICON, ICONINFO*) = nullptr;
BOOL WINAPI GetIconInfoCounted(HICON icon, ICONINFO* info)
{
    const BOOL done = GetIconInfoReal(icon, info);
    // The fields are read only after success, since a failed call need not have filled them.
    // hbmColor is null for a black and white icon, and Made passes over it.
    if (done) {
        Made(info->hbmColor);
        Made(info->hbmMask);
    }
    return done;
}

BOOL(WINAPI* DeleteObjectReal)(HGDIOBJ) = nullptr;
BOOL WINAPI DeleteObjectCounted(HGDIOBJ object)
{
    // The handle leaves the set before the system frees it: once freed, its value may go at once
    // to a new object on another thread, and a later erase would drop that new record. The other
    // freeing wrappers keep the same order.
    Freed(object);
    return DeleteObjectReal(object);
}
BOOL(WINAPI* DeleteDCReal)(HDC) = nullptr;
BOOL WINAPI DeleteDCCounted(HDC dc)
{
    Freed(dc);
    return DeleteDCReal(dc);
}
int(WINAPI* ReleaseDCReal)(HWND, HDC) = nullptr;
int WINAPI ReleaseDCCounted(HWND window, HDC dc)
{
    Freed(dc);
    return ReleaseDCReal(window, dc);
}
BOOL(WINAPI* DestroyIconReal)(HICON) = nullptr;
BOOL WINAPI DestroyIconCounted(HICON icon)
{
    Freed(icon);
    return DestroyIconReal(icon);
}

// F is deduced from both the wrapper and the pointer, so the two do not compile unless their
// signatures agree. When the program does not import the function, RedirectImport returns null and
// the pointer stays null.
template <class F>
void Redirect(const char* dll, const char* name, F replacement, F* real)
{
    if (void* original = RedirectImport(dll, name, reinterpret_cast<void*>(replacement)))
        *real = reinterpret_cast<F>(original);
}

void RedirectAll()
{
#define REDIRECT(dll, name) Redirect(dll, #name, &name##Counted, &name##Real)
    REDIRECT("gdi32.dll", CreateCompatibleDC);
    REDIRECT("gdi32.dll", CreateDCA);
    REDIRECT("gdi32.dll", CreateICA);
    REDIRECT("gdi32.dll", CreateCompatibleBitmap);
    REDIRECT("gdi32.dll", CreateBitmap);
    REDIRECT("gdi32.dll", CreateBitmapIndirect);
    REDIRECT("gdi32.dll", CreateDIBSection);
    REDIRECT("gdi32.dll", CreateDIBitmap);
    REDIRECT("gdi32.dll", CreateSolidBrush);
    REDIRECT("gdi32.dll", CreateBrushIndirect);
    REDIRECT("gdi32.dll", CreatePatternBrush);
    REDIRECT("gdi32.dll", CreateHatchBrush);
    REDIRECT("gdi32.dll", CreatePen);
    REDIRECT("gdi32.dll", CreatePenIndirect);
    REDIRECT("gdi32.dll", CreateFontIndirectA);
    REDIRECT("gdi32.dll", CreateFontIndirectW);
    REDIRECT("gdi32.dll", CreateRectRgn);
    REDIRECT("gdi32.dll", CreateRectRgnIndirect);
    REDIRECT("gdi32.dll", CreateEllipticRgn);
    REDIRECT("gdi32.dll", CreatePalette);
    REDIRECT("gdi32.dll", CreateHalftonePalette);
    REDIRECT("gdi32.dll", DeleteObject);
    REDIRECT("gdi32.dll", DeleteDC);
    REDIRECT("user32.dll", GetDC);
    REDIRECT("user32.dll", GetWindowDC);
    REDIRECT("user32.dll", GetDCEx);
    REDIRECT("user32.dll", ReleaseDC);
    REDIRECT("user32.dll", CopyIcon);
    REDIRECT("user32.dll", CreateIconIndirect);
    REDIRECT("user32.dll", CreateIconFromResourceEx);
    REDIRECT("user32.dll", CopyImage);
    REDIRECT("user32.dll", GetIconInfo);
    REDIRECT("user32.dll", DestroyIcon);
#undef REDIRECT
    Redirect("user32.dll", "LoadImageW", &LoadImageWCounted, &LoadImageWRealEntry);
}

} // namespace

GdiObjectWatch::GdiObjectWatch()
{
    // The static's initialiser runs once in the whole run, even with several watches or threads.
    // On a second pass RedirectImport would return the wrapper itself, and each wrapper would then
    // call itself without end.
    static const bool redirected = (RedirectAll(), true);
    (void)redirected;
    const std::lock_guard guard(lock);
    // Only a watch that starts when no other is alive clears the set. One started inside another
    // keeps the outer one's records, and both then read the same count.
    if (watches++ == 0)
        live.clear();
}

GdiObjectWatch::~GdiObjectWatch()
{
    const std::lock_guard guard(lock);
    --watches;
}

int GdiObjectWatch::Live() const
{
    // Two brushes made and one of them deleted under a watch give 1. Deleting a pen made before
    // the watch changes nothing, as erasing an absent handle has no effect.
    const std::lock_guard guard(lock);
    return static_cast<int>(live.size());
}
