// The accessible object of a toolkit window: what assistive technology reads of the window's
// client area and of its windowless children, which the system's proxies cannot see.

#include "toolkit/Accessible.h"

#include "toolkit/OnDemand.h"
#include "toolkit/SysUtils.h"

#include <exception>
#include <string>
#include <utility>

namespace {

// oleacc is no known system DLL: it is loaded from the system folder when a client first asks.
TOnDemandLibrary& AccessibilityLibrary()
{
    // One library object serves all callers. Each of them tests the looked-up function for null,
    // so a missing export costs only the service that needs it.
    static TOnDemandLibrary library("oleacc.dll");
    return library;
}

// No exception may leave a COM method: a failure becomes E_FAIL (or E_OUTOFMEMORY).
template <class F>
HRESULT Guard(F&& body) noexcept
{
    // The handler for bad_alloc has to stand before the catch-all, which would otherwise turn it
    // into E_FAIL.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// Empty text gives S_FALSE and leaves the output alone, so callers set it to null beforehand.
// get_accName takes S_FALSE as its cue to ask the system's proxy. A string that is returned
// belongs to the client, which frees it with SysFreeString.
HRESULT TextResult(const std::string& text, BSTR* out)
{
    if (text.empty())
        return S_FALSE;
    const std::wstring wide = Wide(text);
    *out = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

} // namespace

// Child ids 1..n name the window's children in tab order: windowless ones are simple elements
// answered here, windowed ones are objects of their own windows. A control over a system class
// keeps the system's proxy for everything but its name, where the system offers one.
class TAccessible final : public IAccessible {
public:
    // Decides once who answers for the window. If the control asks for the system's proxy and
    // oleacc can make one, standard_ holds it and most methods pass their calls on; otherwise
    // standard_ stays null and they answer from the control and its tab list.
    explicit TAccessible(TWinControl* Control) : control_(Control)
    {
        if (!Control->UsesStandardAccessible())
            return;
        using Function = decltype(&CreateStdAccessibleObject);
        if (const auto create =
                AccessibilityLibrary().FunctionIfPresent<Function>("CreateStdAccessibleObject"))
            create(Control->Handle(), OBJID_CLIENT, IID_IAccessible,
                   reinterpret_cast<void**>(&standard_));
    }
    // A copy would hold standard_ without a reference of its own, and the proxy would be released
    // twice.
    TAccessible(const TAccessible&) = delete;
    TAccessible& operator=(const TAccessible&) = delete;

    // The window is gone: clients that still hold the object get errors from now on.
    void Disconnect()
    {
        // This can run twice, from ReleaseAccessible and again from the last Release. The exchange
        // empties standard_ before releasing it, so the second run finds nothing to release. With
        // control_ null, Element answers CO_E_OBJNOTCONNECTED.
        control_ = nullptr;
        if (standard_)
            std::exchange(standard_, nullptr)->Release();
    }

    // The window's object, made on first demand and kept for the window's life.
    static TAccessible* Of(TWinControl* Control)
    {
        // The pointer kept in the control stands for the reference the object is born with, which
        // ReleaseAccessible gives up. The pointer returned carries no extra reference, so whoever
        // hands it to a client must add one.
        if (!Control->accessible_)
            Control->accessible_ = new TAccessible(Control);
        return Control->accessible_;
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Iid, void** Object) override
    {
        if (!Object)
            return E_POINTER;
        // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all
        // three and the object keeps a single identity, as COM requires.
        if (Iid == IID_IUnknown || Iid == IID_IDispatch || Iid == IID_IAccessible) {
            *Object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *Object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override
    {
        return static_cast<ULONG>(InterlockedIncrement(&refs_));
    }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is held in a local because the member is gone after the delete. Disconnect has
        // to come first: the destructor does not release the proxy.
        const LONG refs = InterlockedDecrement(&refs_);
        if (refs == 0) {
            Disconnect();
            delete this;
        }
        return static_cast<ULONG>(refs);
    }

    // IDispatch: no type information; clients call through the vtable.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* Count) override
    {
        if (!Count)
            return E_POINTER;
        *Count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override
    {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** Parent) override
    {
        if (!Parent)
            return E_POINTER;
        *Parent = nullptr;
        if (standard_)
            return standard_->get_accParent(Parent);
        // Tested after standard_, which Disconnect clears along with control_: a disconnected
        // object always gets this far.
        if (!control_)
            return CO_E_OBJNOTCONNECTED;
        using Function = decltype(&AccessibleObjectFromWindow);
        const auto find =
            AccessibilityLibrary().FunctionIfPresent<Function>("AccessibleObjectFromWindow");
        if (!find)
            return S_FALSE;
        // The parent of a client area is the window object of the same window, hence OBJID_WINDOW
        // on this handle and not the handle of the parent control.
        return find(control_->Handle(), static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                    reinterpret_cast<void**>(Parent));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* Count) override
    {
        if (!Count)
            return E_POINTER;
        if (standard_)
            return standard_->get_accChildCount(Count);
        if (!control_)
            return CO_E_OBJNOTCONNECTED;
        *Count = static_cast<long>(control_->tabList_.size());
        return S_OK;
    }
    // S_FALSE with a null object tells the client that the child is a simple element, to be asked
    // about through this object with the child's id. CHILDID_SELF ends the same way, because
    // Element then leaves a null pointer and the cast of null is null.
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT Child, IDispatch** Dispatch) override
    {
        if (!Dispatch)
            return E_POINTER;
        *Dispatch = nullptr;
        if (standard_)
            return standard_->get_accChild(Child, Dispatch);
        TControl* element = nullptr;
        if (const HRESULT found = Element(Child, element); found != S_OK)
            return found;
        auto* windowed = dynamic_cast<TWinControl*>(element);
        if (!windowed)
            return S_FALSE;
        // A toolkit window: its own object, the one its WM_GETOBJECT hands out.
        return Guard([&] {
            // The window must exist before Of builds the object, since the constructor may pass
            // its handle to the system's proxy. QueryInterface then adds the client's reference.
            windowed->HandleNeeded();
            return Of(windowed)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(Dispatch));
        });
    }
    // Unlike the other properties, the name is asked of the control first and of the proxy second.
    // The proxy steps in when the control's name is empty, and when the child id is outside the
    // tab list, since a proxy can number elements of its own.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT Child, BSTR* Name) override
    {
        if (!Name)
            return E_POINTER;
        *Name = nullptr;
        TControl* element = nullptr;
        if (const HRESULT found = Element(Child, element); found != S_OK)
            return standard_ ? standard_->get_accName(Child, Name) : found;
        return Guard([&] {
            const HRESULT own = TextResult(Subject(element)->AccessibleName(), Name);
            if (own == S_FALSE && standard_)
                return standard_->get_accName(Child, Name);
            return own;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT Child, BSTR* Value) override
    {
        if (!Value)
            return E_POINTER;
        *Value = nullptr;
        if (standard_)
            return standard_->get_accValue(Child, Value);
        TControl* element = nullptr;
        if (const HRESULT found = Element(Child, element); found != S_OK)
            return found;
        return Guard([&] { return TextResult(Subject(element)->AccessibleValue(), Value); });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT Child, BSTR* Description) override
    {
        if (!Description)
            return E_POINTER;
        *Description = nullptr;
        return standard_ ? standard_->get_accDescription(Child, Description) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT Child, VARIANT* Role) override
    {
        if (!Role)
            return E_POINTER;
        // VariantInit and not VariantClear: an output parameter may hold garbage, which clearing
        // would try to free.
        VariantInit(Role);
        if (standard_)
            return standard_->get_accRole(Child, Role);
        TControl* element = nullptr;
        if (const HRESULT found = Element(Child, element); found != S_OK)
            return found;
        Role->vt = VT_I4;
        Role->lVal = Subject(element)->AccessibleRole();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT Child, VARIANT* State) override
    {
        if (!State)
            return E_POINTER;
        VariantInit(State);
        if (standard_)
            return standard_->get_accState(Child, State);
        TControl* element = nullptr;
        if (const HRESULT found = Element(Child, element); found != S_OK)
            return found;
        // The flags add up independently. A visible, enabled control with a tab stop and the focus
        // gives STATE_SYSTEM_FOCUSABLE (0x100000) with STATE_SYSTEM_FOCUSED (0x4), so 0x100004.
        const TControl* subject = Subject(element);
        long state = 0;
        if (!subject->Visible())
            state |= STATE_SYSTEM_INVISIBLE;
        if (!subject->Enabled())
            state |= STATE_SYSTEM_UNAVAILABLE;
        if (subject->TabStop())
            state |= STATE_SYSTEM_FOCUSABLE;
        if (subject->Focused())
            state |= STATE_SYSTEM_FOCUSED;
        State->vt = VT_I4;
        State->lVal = state;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT Child, BSTR* Help) override
    {
        if (!Help)
            return E_POINTER;
        *Help = nullptr;
        return standard_ ? standard_->get_accHelp(Child, Help) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* File, VARIANT Child, long* Topic) override
    {
        if (!File || !Topic)
            return E_POINTER;
        *File = nullptr;
        *Topic = 0;
        return standard_ ? standard_->get_accHelpTopic(File, Child, Topic) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT Child, BSTR* Shortcut) override
    {
        if (!Shortcut)
            return E_POINTER;
        *Shortcut = nullptr;
        return standard_ ? standard_->get_accKeyboardShortcut(Child, Shortcut) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* Child) override
    {
        if (!Child)
            return E_POINTER;
        VariantInit(Child);
        if (standard_)
            return standard_->get_accFocus(Child);
        if (!control_)
            return CO_E_OBJNOTCONNECTED;
        // The variant is still VT_EMPTY here, which tells the client that the focus is not in this
        // window.
        if (!control_->Focused())
            return S_FALSE;
        Child->vt = VT_I4;
        Child->lVal = CHILDID_SELF;
        if (TControl* focused = control_->FocusedChild())
            Child->lVal = IdOf(focused);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* Children) override
    {
        if (!Children)
            return E_POINTER;
        VariantInit(Children);
        return standard_ ? standard_->get_accSelection(Children) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT Child, BSTR* Action) override
    {
        if (!Action)
            return E_POINTER;
        *Action = nullptr;
        return standard_ ? standard_->get_accDefaultAction(Child, Action) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long Flags, VARIANT Child) override
    {
        if (standard_)
            return standard_->accSelect(Flags, Child);
        TControl* element = nullptr;
        if (const HRESULT found = Element(Child, element); found != S_OK)
            return found;
        // The comparison is exact, so a combination is refused too: SELFLAG_TAKEFOCUS with
        // SELFLAG_TAKESELECTION is 3, not 1.
        if (Flags != SELFLAG_TAKEFOCUS)
            return DISP_E_MEMBERNOTFOUND;
        TControl* subject = Subject(element);
        // Only children are turned away for being unable to take the focus; a request for the
        // window itself goes on to SetFocus, and an exception from there comes back as an error
        // through Guard.
        if (!subject->CanFocus() && subject != control_)
            return S_FALSE;
        return Guard([&] {
            subject->SetFocus();
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* Left, long* Top, long* Width, long* Height,
                                          VARIANT Child) override
    {
        if (!Left || !Top || !Width || !Height)
            return E_POINTER;
        if (standard_)
            return standard_->accLocation(Left, Top, Width, Height, Child);
        TControl* element = nullptr;
        if (const HRESULT found = Element(Child, element); found != S_OK)
            return found;
        // Both rectangles are in client coordinates of this window. A child at (10, 20) to (110,
        // 45) in a client area whose corner is at (300, 200) on the screen gives left 310, top
        // 220, width 100, height 25. Mapping two points at once makes MapWindowPoints treat them
        // as a rectangle, which keeps left and right in order in a mirrored window.
        RECT bounds = element ? element->ScaledBoundsRect() : control_->ScaledClientRect();
        MapWindowPoints(control_->Handle(), HWND_DESKTOP, reinterpret_cast<POINT*>(&bounds), 2);
        *Left = bounds.left;
        *Top = bounds.top;
        *Width = bounds.right - bounds.left;
        *Height = bounds.bottom - bounds.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long Direction, VARIANT Start, VARIANT* End) override
    {
        if (!End)
            return E_POINTER;
        VariantInit(End);
        return standard_ ? standard_->accNavigate(Direction, Start, End) : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long X, long Y, VARIANT* Child) override
    {
        if (!Child)
            return E_POINTER;
        VariantInit(Child);
        if (standard_)
            return standard_->accHitTest(X, Y, Child);
        if (!control_)
            return CO_E_OBJNOTCONNECTED;
        // The client passes screen coordinates, while the tests below work in client coordinates.
        // A point outside the client area leaves the variant empty and returns S_FALSE.
        POINT point{X, Y};
        HWND window = control_->Handle();
        ScreenToClient(window, &point);
        const RECT client = control_->ScaledClientRect();
        if (!PtInRect(&client, point))
            return S_FALSE;
        Child->vt = VT_I4;
        Child->lVal = CHILDID_SELF;
        // Child windows are tried before windowless children, as they lie on top of what the
        // parent draws. The call returns the parent itself when no child window is at the point,
        // hence the second test.
        if (HWND inside = ChildWindowFromPointEx(window, point, CWP_SKIPINVISIBLE);
            inside && inside != window) {
            // HandleAllocated is asked first so that a control without a window is passed over. A
            // child window that belongs to no control in the tab list leaves the answer at
            // CHILDID_SELF.
            for (TControl* control : control_->tabList_)
                if (auto* windowed = dynamic_cast<TWinControl*>(control);
                    windowed && windowed->HandleAllocated() && windowed->Handle() == inside)
                    Child->lVal = IdOf(control);
        } else if (TControl* hit = control_->ControlAtPos(point)) {
            Child->lVal = IdOf(hit);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT Child) override
    {
        return standard_ ? standard_->accDoDefaultAction(Child) : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }

private:
    // Private, so that the object can be destroyed only through Release and cannot live on the
    // stack.
    ~TAccessible() = default;

    // The control a child id names: null for the window itself; E_INVALIDARG for no such child.
    HRESULT Element(const VARIANT& Child, TControl*& Found) const
    {
        // Ids are positions in the tab list plus one: with three children, 3 names the one at
        // index 2 and 4 is refused. An id is therefore good only as long as the list keeps its
        // order.
        Found = nullptr;
        if (!control_)
            return CO_E_OBJNOTCONNECTED;
        if (Child.vt != VT_I4)
            return E_INVALIDARG;
        if (Child.lVal == CHILDID_SELF)
            return S_OK;
        const auto& children = control_->tabList_;
        if (Child.lVal < 1 || static_cast<size_t>(Child.lVal) > children.size())
            return E_INVALIDARG;
        Found = children[static_cast<size_t>(Child.lVal - 1)];
        return S_OK;
    }
    // Turns Element's null for the window itself into the control. Call it only after Element
    // returned S_OK, which guarantees that control_ is not null.
    TControl* Subject(TControl* Element) const { return Element ? Element : control_; }
    // The reverse of Element: index 0 gives id 1. A control that is not in the tab list gives
    // CHILDID_SELF, so a focus or hit on it is reported as the window's own.
    long IdOf(const TControl* Child) const
    {
        const auto& children = control_->tabList_;
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i] == Child)
                return static_cast<long>(i + 1);
        return CHILDID_SELF;
    }

    // Starts at 1 for the window's own reference.
    LONG refs_ = 1;
    // Not owned; null once the window has let go of the object.
    TWinControl* control_;
    // An owned reference to the system's proxy, or null when this object answers by itself.
    IAccessible* standard_ = nullptr;
};

// Answers WM_GETOBJECT by having oleacc turn the object into a result the client's process can
// unpack. Whenever COM, the library or the marshalling fails, the message goes to the default
// handler instead.
LRESULT TWinControl::AccessibleObject(WPARAM WParam, LPARAM LParam)
{
    // The object travels to the client marshalled through COM, which this thread then needs for
    // as long as it runs.
    thread_local const struct ComApartment {
        // Being thread_local, this runs once per thread and is balanced at the thread's end.
        // S_FALSE, meaning COM was already initialised here, also counts as success and also needs
        // its CoUninitialize.
        HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ~ComApartment()
        {
            if (SUCCEEDED(result))
                CoUninitialize();
        }
    } apartment;
    // RPC_E_CHANGED_MODE means the thread already runs COM in the other mode. COM is usable then,
    // but this call added nothing that must be undone.
    if (FAILED(apartment.result) && apartment.result != RPC_E_CHANGED_MODE)
        return DefaultHandler(WM_GETOBJECT, WParam, LParam);
    using Function = decltype(&LresultFromObject);
    const auto marshal = AccessibilityLibrary().FunctionIfPresent<Function>("LresultFromObject");
    if (!marshal)
        return DefaultHandler(WM_GETOBJECT, WParam, LParam);
    const LRESULT result = marshal(IID_IAccessible, WParam, TAccessible::Of(this));
    // A failure comes back as a negative HRESULT.
    return result >= 0 ? result : DefaultHandler(WM_GETOBJECT, WParam, LParam);
}

// Clients may hold references longer than the window lives, so the object is disconnected before
// the window's reference goes. With one client left the count falls from 2 to 1 and the object
// stays, cut off from the control; with none it is deleted here.
void TWinControl::ReleaseAccessible()
{
    if (!accessible_)
        return;
    TAccessible* accessible = std::exchange(accessible_, nullptr);
    accessible->Disconnect();
    accessible->Release();
}

// Without a window there is nothing a client could be watching, so no event is sent. CHILDID_SELF
// reports the change for the window itself, not for one of its children.
void TWinControl::NotifyValueChange()
{
    if (window_)
        NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window_.Get(), OBJID_CLIENT, CHILDID_SELF);
}

// The caller receives a reference of its own and must release it. A null result means that
// creating the window or the object threw an exception.
IAccessible* ToolkitAccessibleObject(TWinControl* Control)
{
    try {
        Control->HandleNeeded();
        TAccessible* object = TAccessible::Of(Control);
        object->AddRef();
        return object;
    } catch (...) {
        return nullptr;
    }
}
