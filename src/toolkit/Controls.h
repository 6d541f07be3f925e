#pragma once
// Controls: the windowless and windowed control classes, mouse routing and the window procedure.

#include "toolkit/Classes.h"
#include "toolkit/Graphics.h"
#include "toolkit/Handles.h"
#include "toolkit/logic/DpiScale.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum TAlign { alNone, alClient };
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag>;

// The pointer shape over a control: crDefault leaves the window class's own.
enum TCursor { crDefault, crArrow, crHandPoint };

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

// The shift state of a mouse message's key flags.
TShiftState ShiftStateFromKeys(WPARAM keys);
// The shift state of the keyboard as of the message being handled.
TShiftState KeyboardShiftState();

class TAccessible;
class TPopupMenu;
class TWinControl;

// Notifications that Win32 sends to a parent window come back to the child control's own
// handling under these numbers (the original number plus CN_BASE), with the original parameters.
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* Value);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int Value) { SetBounds(Value, top_, width_, height_); }
    void SetTop(int Value) { SetBounds(left_, Value, width_, height_); }
    void SetWidth(int Value) { SetBounds(left_, top_, Value, height_); }
    void SetHeight(int Value) { SetBounds(left_, top_, width_, Value); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    RECT BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }

    // Bounds and sizes are layout values, pixels at 96 dpi; the window shows them at its DPI.
    int CurrentPPI() const;
    int ScaleValue(int Value) const { return ScaleToDpi(Value, CurrentPPI()); }
    int UnscaleValue(int Value) const { return ScaleFromDpi(Value, CurrentPPI()); }
    // The bounds in the parent's client area and the client area, in pixels at CurrentPPI: where
    // the control is on the screen and what it paints.
    RECT ScaledBoundsRect() const;
    virtual RECT ScaledClientRect() const;

    virtual int ClientWidth() const { return width_; }
    virtual int ClientHeight() const { return height_; }
    RECT ClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }
    virtual void SetClientWidth(int Value) { SetWidth(Value); }
    virtual void SetClientHeight(int Value) { SetHeight(Value); }

    TAlign Align() const { return align_; }
    void SetAlign(TAlign Value);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool Value);

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string_view Value);

    TFont* Font() { return &font_; }
    const TFont* Font() const { return &font_; }
    TColor Color() const { return color_; }
    void SetColor(TColor Value);

    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* Value);

    // Keyboard navigation: Tab moves through the children that are tab stops in their tab order
    // (0 first), windowed or not; a windowed child's window is stacked in that order too.
    bool TabStop() const { return tabStop_; }
    virtual void SetTabStop(bool Value);
    int TabOrder() const;
    void SetTabOrder(int Value);
    // Whether the control can take the keyboard focus now: a tab stop, shown and enabled, in a
    // window.
    bool CanFocus() const;
    // Whether it has the keyboard focus. A windowless control has it while its parent's window
    // has the focus and names it as its focused child.
    virtual bool Focused() const;
    virtual void SetFocus();
    // A key pressed while the control has the focus; a handler that sets Key to 0 consumes it.
    void DeliverKeyDown(WORD& Key, TShiftState Shift) { KeyDown(Key, Shift); }

    // What assistive technology reads: the name (by default the caption without its access key
    // marks), the role (an oleacc ROLE_SYSTEM_ value) and the value.
    std::string AccessibleName() const;
    void SetAccessibleName(std::string_view Value) { accessibleName_ = Value; }
    virtual long AccessibleRole() const;
    virtual std::string AccessibleValue() const { return {}; }
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor Value) { cursor_ = Value; }

    // Asks for the control's area to be painted again at the next paint.
    virtual void Invalidate();
    // Paints what is invalid now.
    void Update();

    POINT ClientOrigin() const;
    POINT ClientToScreen(POINT Point) const;
    POINT ScreenToClient(POINT Point) const;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    // Mouse input, delivered by the parent window's routing in this control's coordinates.
    void DeliverMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    void DeliverMouseMove(TShiftState Shift, int X, int Y);
    // Inside: whether the release was over the control, tested in pixels (its last pixel column
    // and row round to its width and height in layout values).
    void DeliverMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y, bool Inside);
    void DeliverDblClick() { DblClick(); }
    void DeliverMouseEnter() { MouseEnter(); }
    void DeliverMouseLeave() { MouseLeave(); }

    void Loaded() override;

protected:
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void KeyDown(WORD& Key, TShiftState Shift);

    // Reactions to a new caption, font or colour; the base repaints.
    virtual void TextChanged();
    virtual void FontChanged();
    virtual void ColorChanged();
    // Recomputes a size that follows the content (automatic sizing).
    virtual void AdjustSize() {}
    // The bounds fields changed; windowed controls move their window.
    virtual void BoundsChanged(const RECT& OldBounds);
    // Whether the control can be painted now: not loading, not being destroyed.
    bool CanPaint() const { return !IsLoading() && !IsDestroying(); }

    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Stores the bounds without moving anything (a window reported its new place).
    void UpdateBoundsFields(const RECT& Bounds);
    // Layout bounds in pixels at CurrentPPI, and pixels back as layout bounds.
    RECT ScaledRect(const RECT& Bounds) const;
    RECT UnscaledRect(const RECT& Pixels) const;
    // The control is shown at another DPI now (a new parent, another monitor): its font follows.
    virtual void CurrentPPIChanged();
    // A control without a parent (a form) takes the DPI of its window.
    void SetCurrentPPI(int Value);

private:
    TWinControl* parent_ = nullptr;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    TAlign align_ = alNone;
    bool visible_ = true;
    bool enabled_ = true;
    bool leftPressed_ = false;
    std::string caption_;
    TFont font_;
    TColor color_ = clBtnFace;
    TPopupMenu* popupMenu_ = nullptr;
    TCursor cursor_ = crDefault;
    int currentPPI_;
    bool tabStop_ = false;
    std::string accessibleName_;

    friend class TWinControl;
    friend class TAccessible;
};

// A control without a window of its own: its parent paints it and routes mouse input to it.
class TGraphicControl : public TControl {
public:
    using TControl::TControl;

    TCanvas* Canvas() { return &canvas_; }
    // Paints the control on a DC whose origin is the control's top left corner, clipped to it.
    void PaintTo(HDC DC);

protected:
    virtual void Paint() {}
    // The focus rectangle inside the control, while it has the focus and the system shows focus
    // (not after mouse input, as WM_UPDATEUISTATE tells the parent window).
    void PaintFocusRect(RECT Inside);

private:
    TCanvas canvas_;
};

struct TCreateParams {
    std::string Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    HWND WndParent = nullptr;
    std::string WinClassName;
    UINT ClassStyle = CS_DBLCLKS;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    HWND Handle();
    bool HandleAllocated() const { return static_cast<bool>(window_); }
    void HandleNeeded() { Handle(); }

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int Index) const { return controls_.at(static_cast<size_t>(Index)); }
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    // The topmost visible windowless child at a client point (in pixels), or null.
    TControl* ControlAtPos(POINT Point) const;

    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetVisible(bool Value) override;
    void SetEnabled(bool Value) override;
    void Invalidate() override;
    RECT ScaledClientRect() const override;

    // Destroys the window and makes it again with the current parameters; windowed children
    // are made again with it.
    void RecreateWnd();
    // Sends a message straight to the control's own handling.
    LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);
    // Paints the whole client area (background and windowless children) onto a DC.
    void PaintTo(HDC DC);

    // Lays out the aligned children over the client area.
    void Realign();

    void SetTabStop(bool Value) override;
    long AccessibleRole() const override;
    bool Focused() const override;
    void SetFocus() override;
    // The windowless child that has the focus while this window has it, or null.
    TControl* FocusedChild() const { return focusedChild_; }
    // The controls that can take the focus, in tab order, windowless ones and those inside
    // windowed children that are no tab stops themselves included.
    std::vector<TControl*> TabStops() const;
    // The control after (or before) Current among TabStops, round again at the end; null if none.
    TControl* NextTabStop(TControl* Current, bool Forward) const;
    // The control of this window's tree that has the keyboard focus, or null.
    TControl* FocusedControl() const;
    // Whether the system shows focus rectangles in this window now (WM_QUERYUISTATE).
    bool ShowsFocus();

    // Tells assistive technology that a shown value of this window changed.
    void NotifyValueChange();
    // Whether the system's own accessible object of the window's class serves it, the toolkit's
    // giving only the name (a control over a system class).
    virtual bool UsesStandardAccessible() const { return false; }

    void Loaded() override;

protected:
    virtual void CreateParams(TCreateParams& Params);
    virtual void CreateHandle();
    virtual void DestroyHandle();
    virtual LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam);
    // Shows a window that was made again as it showed before.
    virtual void ShowAgain();
    // What a message not handled comes to; a control over a system window class passes it on to
    // that class's procedure.
    virtual LRESULT DefaultHandler(UINT Msg, WPARAM WParam, LPARAM LParam);
    // The procedure of the toolkit's window classes, for a class made over a system class.
    static WNDPROC ToolkitWindowProcedure() { return &TWinControl::WindowProcedure; }
    // Paints the background and the windowless children that meet the update rectangle.
    virtual void PaintWindow(HDC DC, const RECT& Update);
    void BoundsChanged(const RECT& OldBounds) override;
    void TextChanged() override;
    void ColorChanged() override;
    void CurrentPPIChanged() override;

private:
    static LRESULT CALLBACK WindowProcedure(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);
    void RegisterWindowClass(const TCreateParams& Params);
    void Paint();
    void RouteMouse(UINT Msg, WPARAM WParam, LPARAM LParam);
    void TrackMouseOver(TControl* Target);
    void ContextMenu(LPARAM LParam);
    // Hands a notification from a child window to that child's object; false if no child of
    // this control sent it.
    bool ReflectToChild(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result);
    TWinControl* WindowedChild(HWND Window) const;

    // The control whose window is being made: a measure-item request arrives from inside
    // CreateWindowExW, before the parent can tell the new window's handle.
    static TWinControl* creating_;
    bool SetCursorOver();
    // Stacks the children's windows in tab order.
    void UpdateTabOrder();
    // The keys and focus messages of a windowless child that has the focus.
    bool HandleChildFocus(UINT Msg, WPARAM WParam, LRESULT& Result);
    // The answer to WM_GETOBJECT: the toolkit's accessible object for the client area.
    LRESULT AccessibleObject(WPARAM WParam, LPARAM LParam);
    // The accessible object outlives the window only as a disconnected shell.
    void ReleaseAccessible();

    // Made by CreateHandle, destroyed by DestroyHandle or with the parent's window.
    WindowHandle window_;
    // The last paint's off-screen buffer, while it is small (see Paint).
    std::unique_ptr<OffscreenBuffer> paintBuffer_;
    std::vector<TControl*> controls_;
    // The children in tab order.
    std::vector<TControl*> tabList_;
    TControl* focusedChild_ = nullptr;
    // The accessible object handed out for this window, kept for the window's life.
    TAccessible* accessible_ = nullptr;
    TControl* mouseCapture_ = nullptr;
    TControl* mouseOver_ = nullptr;
    bool trackingLeave_ = false;
    std::exception_ptr createError_;

    friend class TControl;
    friend class TAccessible;
};
