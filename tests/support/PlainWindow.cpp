/*
 * Creates a native window whose static procedure finds its object through the window's user data:
 * the pointer travels as the creation parameter, is stored at WM_NCCREATE and is cleared at
 * WM_NCDESTROY. Messages arrive on the thread that created the window, so the counters change only
 * while that thread handles messages.
 */
#include "support/PlainWindow.h"

PlainWindow::PlainWindow(const RECT& bounds, DWORD style, COLORREF colour)
    : brush_(CreateSolidBrush(colour))
{
    // Registered on the first construction only; later windows reuse the atom, since registering
    // the same class name again would fail.
    static const ATOM windowClass = [] {
        WNDCLASSW description{};
        description.lpfnWndProc = &PlainWindow::Procedure;
        description.hInstance = GetModuleHandleW(nullptr);
        description.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        description.lpszClassName = L"QimTestPlainWindow";
        return RegisterClassW(&description);
    }();
    window_ = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(windowClass)),
                              L"plain", style, bounds.left, bounds.top, bounds.right - bounds.left,
                              bounds.bottom - bounds.top, nullptr, nullptr,
                              GetModuleHandleW(nullptr), this);
    if (window_)
        ShowWindow(window_, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNOACTIVATE);
}

PlainWindow::~PlainWindow()
{
    // The window goes before the brush, which WM_ERASEBKGND paints with.
    Close();
    DeleteObject(brush_);
}

void PlainWindow::Close()
{
    if (window_)
        DestroyWindow(window_);
    window_ = nullptr;
}

LRESULT CALLBACK PlainWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A window can get messages before WM_NCCREATE (WM_GETMINMAXINFO, for one), so the cases below
    // test self for null.
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(
            window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<PlainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_LBUTTONDOWN:
        if (self)
            ++self->left_;
        return 0;
    case WM_RBUTTONDOWN:
        if (self)
            ++self->right_;
        return 0;
    case WM_MOUSEWHEEL:
        if (self)
            ++self->wheel_;
        return 0;
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(window, &client);
        if (self)
            FillRect(reinterpret_cast<HDC>(wParam), &client, self->brush_);
        return 1;
    }
    case WM_NCDESTROY:
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
