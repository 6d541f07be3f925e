#pragma once
// Owners of Win32 handles: one move-only object per handle, no implicit conversion to the raw
// handle (Get() is explicit), and scopes for the state a drawing step changes on a DC.

#include <windows.h>

#include <atomic>
#include <utility>

// The number of GDI objects, DCs and icons the toolkit currently owns; a leak shows as growth.
long LiveGdiHandles();

namespace detail {
extern std::atomic<long> liveGdiHandles;

// Counted: whether the handle is a GDI or user object that LiveGdiHandles counts.
template <class H, BOOL(WINAPI* Release)(H), bool Counted = true>
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(H handle) : handle_(handle)
    {
        if (handle_ && Counted)
            ++liveGdiHandles;
    }
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.handle_, nullptr), false);
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { Reset(nullptr); }

    H Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    void Reset(H handle = nullptr, bool count = true)
    {
        if (handle_) {
            Release(handle_);
            if (Counted)
                --liveGdiHandles;
        }
        handle_ = handle;
        if (handle_ && count && Counted)
            ++liveGdiHandles;
    }
    // Hands the handle to a new owner (a parent menu that destroys its submenus, say).
    H Detach()
    {
        if (handle_ && Counted)
            --liveGdiHandles;
        return std::exchange(handle_, nullptr);
    }

private:
    H handle_ = nullptr;
};

// GDI objects of every kind go back through DeleteObject.
template <class H>
BOOL WINAPI DeleteGdiObject(H object)
{
    return DeleteObject(object);
}
} // namespace detail

using FontHandle = detail::OwnedHandle<HFONT, detail::DeleteGdiObject<HFONT>>;
using BrushHandle = detail::OwnedHandle<HBRUSH, detail::DeleteGdiObject<HBRUSH>>;
using BitmapHandle = detail::OwnedHandle<HBITMAP, detail::DeleteGdiObject<HBITMAP>>;
using RegionHandle = detail::OwnedHandle<HRGN, detail::DeleteGdiObject<HRGN>>;
using MemoryDCHandle = detail::OwnedHandle<HDC, DeleteDC>;
using IconHandle = detail::OwnedHandle<HICON, DestroyIcon>;
using MenuHandle = detail::OwnedHandle<HMENU, DestroyMenu>;
// A window that no control object stands for (a helper window), and a loaded library.
using WindowHandle = detail::OwnedHandle<HWND, DestroyWindow, false>;
using LibraryHandle = detail::OwnedHandle<HMODULE, FreeLibrary, false>;

// A kernel object (file, event, thread), closed with CloseHandle. Both null and
// INVALID_HANDLE_VALUE mean none, so a failed CreateFile needs no special case.
class KernelHandle {
public:
    KernelHandle() = default;
    explicit KernelHandle(HANDLE handle)
        : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle)
    {
    }
    KernelHandle(KernelHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    KernelHandle& operator=(KernelHandle&& other) noexcept
    {
        if (this != &other) {
            Close();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    KernelHandle(const KernelHandle&) = delete;
    KernelHandle& operator=(const KernelHandle&) = delete;
    ~KernelHandle() { Close(); }

    HANDLE Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    void Close()
    {
        if (handle_)
            CloseHandle(std::exchange(handle_, nullptr));
    }
    HANDLE handle_ = nullptr;
};

// BeginPaint and EndPaint around a window's WM_PAINT.
class PaintDC {
public:
    explicit PaintDC(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
    ~PaintDC() { EndPaint(window_, &paint_); }
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;
    HDC Get() const { return dc_; }
    const RECT& Update() const { return paint_.rcPaint; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

// A top-down DIB section (row 0 at the top) of 24 or 32 bits a pixel; `bits` receives its pixels.
// Raises EOSError when it cannot be made.
BitmapHandle NewTopDownDib(int width, int height, int bitsPerPixel, void** bits);

// A hidden helper window of a class of its own (registered on first use), for windows that only
// receive messages; parent HWND_MESSAGE for a message-only one. Raises EOSError on failure.
WindowHandle NewHiddenWindow(const char* className, WNDPROC procedure, HWND parent, DWORD exStyle,
                             DWORD style);

// A DC borrowed from a window with GetDC, given back at the end of the scope.
class WindowDC {
public:
    explicit WindowDC(HWND window);
    ~WindowDC();
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// Saves a DC's state and restores it at the end of the scope, so selected objects, colours, modes,
// origin and clipping never need to be put back one by one.
class SavedDC {
public:
    explicit SavedDC(HDC dc) : dc_(dc), level_(SaveDC(dc)) {}
    ~SavedDC()
    {
        if (level_ != 0)
            RestoreDC(dc_, level_);
    }
    SavedDC(const SavedDC&) = delete;
    SavedDC& operator=(const SavedDC&) = delete;

private:
    HDC dc_;
    int level_;
};

// A memory DC with a 32-bit bitmap selected into it, for off-screen drawing.
class OffscreenBuffer {
public:
    OffscreenBuffer(HDC reference, int width, int height);
    HDC DC() const { return dc_.Get(); }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    MemoryDCHandle dc_;
    BitmapHandle bitmap_;
    SavedDC selection_;
    int width_;
    int height_;
};
