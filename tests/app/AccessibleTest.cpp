// What assistive technology reads through WM_GETOBJECT: the names and roles of every control of
// the options dialog and the About box, and the clock window's name and value, which follows the
// shown time and is announced at most once a second while the clock has the focus.
#include "ClockFixture.h"
#include "app/About.h"
#include "app/Option.h"
#include "support/ImportHook.h"
#include "toolkit/Accessible.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

#include <oleacc.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// An interface pointer released at the end of its scope.
template <class T>
struct ComRef {
    T* p = nullptr;
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef()
    {
        if (p)
            p->Release();
    }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// What the window answers to WM_GETOBJECT for its client area, as a client reads it. Wine has
// no proxy to marshal IAccessible with (LresultFromObject fails with E_NOINTERFACE there, and the
// window then answers as an unknown window does): the toolkit's own object is read instead.
void ClientObject(TWinControl* control, ComRef<IAccessible>& object)
{
    const LRESULT result =
        SendMessageW(control->Handle(), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
    if (result > 0) {
        ASSERT_EQ(
            ObjectFromLresult(result, IID_IAccessible, 0, reinterpret_cast<void**>(&object.p)),
            S_OK);
        return;
    }
    IAccessible* probe = ToolkitAccessibleObject(control);
    ASSERT_TRUE(probe);
    const LRESULT marshalled = LresultFromObject(IID_IAccessible, 0, probe);
    probe->Release();
    ASSERT_EQ(marshalled, E_NOINTERFACE) << "only a platform that cannot marshal it answers none";
    object.p = ToolkitAccessibleObject(control);
    ASSERT_TRUE(object);
}

VARIANT ChildId(long id)
{
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

std::string Text(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), IAccessible* object,
                 long id)
{
    BSTR text = nullptr;
    if ((object->*get)(ChildId(id), &text) != S_OK || !text)
        return {};
    std::string result = Utf8(std::wstring_view(text, SysStringLen(text)));
    SysFreeString(text);
    return result;
}

long Role(IAccessible* object, long id)
{
    VARIANT role;
    VariantInit(&role);
    return object->get_accRole(ChildId(id), &role) == S_OK && role.vt == VT_I4 ? role.lVal : 0;
}

struct Named {
    std::string name;
    long role;
    bool operator==(const Named&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Named& named)
{
    return out << named.name << " (role " << named.role << ")";
}

// The name and role of every child of a form by its control: windowless ones as the form's
// elements, windowed ones through their own windows' objects.
std::map<const TControl*, Named> ChildrenOf(TForm* form)
{
    std::map<const TControl*, Named> found;
    ComRef<IAccessible> object;
    ClientObject(form, object);
    if (!object)
        return found;
    long count = 0;
    EXPECT_EQ(object->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, static_cast<long>(form->ControlCount()));
    for (long id = 1; id <= count; ++id) {
        const TControl* control = nullptr;
        // The element's id is its place in the tab order.
        for (int i = 0; i < form->ControlCount(); ++i)
            if (form->Controls(i)->TabOrder() == id - 1)
                control = form->Controls(i);
        ComRef<IDispatch> dispatch;
        if (object->get_accChild(ChildId(id), &dispatch.p) == S_OK && dispatch) {
            ComRef<IAccessible> child;
            EXPECT_EQ(dispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&child.p)),
                      S_OK);
            if (child)
                found[control] = {Text(&IAccessible::get_accName, child.p, CHILDID_SELF),
                                  Role(child.p, CHILDID_SELF)};
            continue;
        }
        found[control] = {Text(&IAccessible::get_accName, object.p, id), Role(object.p, id)};
    }
    return found;
}

class AccessibleTest : public ClockFixture {
protected:
    void SetUp() override
    {
        ClockFixture::SetUp();
        frmMain = form;
    }
    void TearDown() override
    {
        frmMain = nullptr;
        ClockFixture::TearDown();
    }
};

} // namespace

TEST_F(AccessibleTest, EveryControlOfTheOptionsDialogHasANameAndRole)
{
    TfrmOption dialog(Application);
    const std::string clock = Utf8(u8"時計");
    const std::string it = Utf8(u8"インターネットタイム");
    const auto color = [](const std::string& line, const char8_t* sets) {
        return Named{line + " " + Utf8(sets), ROLE_SYSTEM_PUSHBUTTON};
    };
    const std::map<const TControl*, Named> expected{
        {dialog.Bevel3, {clock, ROLE_SYSTEM_STATICTEXT}},
        {dialog.Label1, {clock, ROLE_SYSTEM_STATICTEXT}},
        {dialog.fncbTime, {clock, ROLE_SYSTEM_COMBOBOX}},
        {dialog.Panel1, {clock, ROLE_SYSTEM_CLIENT}},
        {dialog.Label3, {Utf8(u8"サイズ"), ROLE_SYSTEM_STATICTEXT}},
        {dialog.lblTimeS, {"lblTimeS", ROLE_SYSTEM_STATICTEXT}},
        {dialog.spbTime, {clock, ROLE_SYSTEM_SPINBUTTON}},
        {dialog.sbtTHC, color(clock, u8"ハイライト色")},
        {dialog.Label5, {Utf8(u8"色"), ROLE_SYSTEM_STATICTEXT}},
        {dialog.sbtTC, color(clock, u8"文字色")},
        {dialog.sbtTSC, color(clock, u8"影の色")},
        {dialog.Bevel4, {it, ROLE_SYSTEM_STATICTEXT}},
        {dialog.Label2, {Utf8(u8"インターネット"), ROLE_SYSTEM_STATICTEXT}},
        {dialog.Label7, {Utf8(u8"タイム"), ROLE_SYSTEM_STATICTEXT}},
        {dialog.fncbIT, {it, ROLE_SYSTEM_COMBOBOX}},
        {dialog.Panel2, {it, ROLE_SYSTEM_CLIENT}},
        {dialog.Label4, {Utf8(u8"サイズ"), ROLE_SYSTEM_STATICTEXT}},
        {dialog.lblITS, {"lblITS", ROLE_SYSTEM_STATICTEXT}},
        {dialog.spbIT, {it, ROLE_SYSTEM_SPINBUTTON}},
        {dialog.sbtITHC, color(it, u8"ハイライト色")},
        {dialog.Label6, {Utf8(u8"色"), ROLE_SYSTEM_STATICTEXT}},
        {dialog.sbtITC, color(it, u8"文字色")},
        {dialog.sbtITSC, color(it, u8"影の色")},
        {dialog.Bevel5, {clock, ROLE_SYSTEM_STATICTEXT}},
        {dialog.Label8, {Utf8(u8"書式"), ROLE_SYSTEM_STATICTEXT}},
        {dialog.cbFormat, {clock + " " + Utf8(u8"書式"), ROLE_SYSTEM_COMBOBOX}},
        {dialog.Label10, {Utf8(u8"タイムゾーン"), ROLE_SYSTEM_STATICTEXT}},
        {dialog.cbZone, {clock + " " + Utf8(u8"タイムゾーン"), ROLE_SYSTEM_COMBOBOX}},
        {dialog.lblFormatS, {dialog.lblFormatS->Caption(), ROLE_SYSTEM_STATICTEXT}},
        {dialog.Bevel6, {it, ROLE_SYSTEM_STATICTEXT}},
        {dialog.Label9, {Utf8(u8"小数"), ROLE_SYSTEM_STATICTEXT}},
        {dialog.cbDecimals, {it + " " + Utf8(u8"小数"), ROLE_SYSTEM_COMBOBOX}},
        {dialog.lblDecimalsS, {dialog.lblDecimalsS->Caption(), ROLE_SYSTEM_STATICTEXT}},
        {dialog.sbtOK, {"OK", ROLE_SYSTEM_PUSHBUTTON}},
        {dialog.sbtCancel, {Utf8(u8"キャンセル"), ROLE_SYSTEM_PUSHBUTTON}},
    };
    EXPECT_EQ(ChildrenOf(&dialog), expected);
    // The samples read as the present moment; the format box's value is its text.
    EXPECT_FALSE(dialog.lblFormatS->Caption().empty());
    EXPECT_EQ(dialog.lblDecimalsS->Caption().front(), '@');
    ComRef<IAccessible> format;
    ClientObject(dialog.cbFormat, format);
    ASSERT_TRUE(format);
    EXPECT_EQ(Text(&IAccessible::get_accValue, format.p, CHILDID_SELF), Utf8(u8"地域の設定"));

    // The previews inside their panels read as the sample they show.
    ComRef<IAccessible> panel;
    ClientObject(dialog.Panel1, panel);
    ASSERT_TRUE(panel);
    EXPECT_EQ(Text(&IAccessible::get_accName, panel.p, 1), "12:34:56");
    // A face list's value is the face it shows.
    ComRef<IAccessible> faces;
    ClientObject(dialog.fncbIT, faces);
    ASSERT_TRUE(faces);
    EXPECT_EQ(Text(&IAccessible::get_accValue, faces.p, CHILDID_SELF), dialog.fncbIT->Value());
}

TEST_F(AccessibleTest, EveryControlOfTheAboutBoxHasANameAndTheLinksReadAsLinks)
{
    TfrmAbout about(Application);
    const std::map<const TControl*, Named> children = ChildrenOf(&about);
    for (const auto& [control, named] : children) {
        SCOPED_TRACE(control->Name());
        if (dynamic_cast<const TBevel*>(control))
            continue;
        EXPECT_FALSE(named.name.empty());
    }
    EXPECT_EQ(children.at(about.URLlink1), (Named{about.URLlink1->Caption(), ROLE_SYSTEM_LINK}));
    EXPECT_EQ(children.at(about.URLlink2), (Named{"Valtorne", ROLE_SYSTEM_LINK}));
    EXPECT_EQ(children.at(about.SpeedButton1), (Named{"OK", ROLE_SYSTEM_PUSHBUTTON}));
    EXPECT_EQ(children.at(about.Label1).name, "mailto:");
    EXPECT_EQ(children.at(about.ShadowLabel1).name, "QIM");
    EXPECT_EQ(children.at(about.Image1).name, "QIM");
}

namespace {

int valueChanges = 0;
HWND valueWindow = nullptr;

// Wine hands an out-of-context WinEvent hook nothing that its own process raises: the calls are
// counted at the program's import of NotifyWinEvent instead.
void WINAPI CountValueChanges(DWORD event, HWND window, LONG object, LONG child)
{
    if (event == EVENT_OBJECT_VALUECHANGE && window == valueWindow && object == OBJID_CLIENT &&
        child == CHILDID_SELF)
        ++valueChanges;
}
using NotifyWinEventFunction = decltype(&CountValueChanges);

SYSTEMTIME At(WORD hour, WORD minute, WORD second)
{
    SYSTEMTIME time{};
    time.wYear = 2026;
    time.wMonth = 12;
    time.wDay = 17;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    return time;
}

} // namespace

TEST_F(AccessibleTest, TheClockIsNamedQimItsValueIsTheShownTimeAndChangesAreAnnouncedOnceASecond)
{
    form->Timer1->SetEnabled(false);
    ComRef<IAccessible> clock;
    ClientObject(form, clock);
    ASSERT_TRUE(clock);
    EXPECT_EQ(Text(&IAccessible::get_accName, clock.p, CHILDID_SELF), "QIM");
    form->ShowTime(At(0, 0, 0), At(9, 0, 0));
    EXPECT_EQ(Text(&IAccessible::get_accValue, clock.p, CHILDID_SELF),
              form->shlTime->Caption() + "\n@041");
    form->shlIT->SetVisible(false);
    EXPECT_EQ(Text(&IAccessible::get_accValue, clock.p, CHILDID_SELF), form->shlTime->Caption())
        << "only what is shown";
    form->shlIT->SetVisible(true);

    valueChanges = 0;
    valueWindow = form->Handle();
    ImportHook<NotifyWinEventFunction> hook("user32.dll", "NotifyWinEvent", CountValueChanges);
    ASSERT_TRUE(hook.Original());
    // Without the focus nothing is announced.
    ::SetFocus(nullptr);
    form->ShowTime(At(0, 0, 1), At(9, 0, 1));
    PumpMessages(100ms);
    EXPECT_EQ(valueChanges, 0);
    // With it: the first change, then none within the second, none for a tick that changes
    // nothing, and the next change after a second.
    SetForegroundWindow(form->Handle());
    ::SetFocus(form->Handle());
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == form->Handle(); }, 2s));
    // A second after any change announced while the clock had the focus before.
    PumpMessages(1100ms);
    form->ShowTime(At(0, 0, 2), At(9, 0, 2));
    form->ShowTime(At(0, 0, 3), At(9, 0, 3));
    PumpMessages(100ms);
    EXPECT_EQ(valueChanges, 1);
    PumpMessages(1000ms);
    form->ShowTime(At(0, 0, 3), At(9, 0, 3));
    PumpMessages(100ms);
    EXPECT_EQ(valueChanges, 1) << "nothing changed";
    form->ShowTime(At(0, 0, 4), At(9, 0, 4));
    PumpMessages(100ms);
    EXPECT_EQ(valueChanges, 2);
    valueWindow = nullptr;
}
