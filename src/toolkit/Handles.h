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

template <class H, BOOL(WINAPI* Release)(H)>
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(H handle) : handle_(handle)
    {
        if (handle_)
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
            --liveGdiHandles;
        }
        handle_ = handle;
        if (handle_ && count)
            ++liveGdiHandles;
    }
    // Hands the handle to a new owner (a parent menu that destroys its submenus, say).
    H Detach()
    {
        if (handle_)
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
