// The owner-drawn drop-down list: notifications reflected from the parent (the measure request
// from inside the window's creation too), items and selection across a new window, the event
// order of a pick, and string lists with their change notification.
#include "support/QimTest.h"
#include "support/WindowTest.h"
#include "toolkit/ComboBox.h"
#include "toolkit/Forms.h"
#include "toolkit/Strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the calls that reach the control and passes each one on to the base class, so the
// behaviour under test stays the same.
class LoggingComboBox : public TCustomComboBox {
public:
    using TCustomComboBox::TCustomComboBox;
    std::vector<int> drawn;
    std::vector<std::string> events;
    int measured = 0;

protected:
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override
    {
        // CN_MEASUREITEM is the parent's measure request handed back to the control. Counting it
        // here shows that the request arrived, whatever the base makes of it.
        if (Msg == CN_MEASUREITEM)
            ++measured;
        return TCustomComboBox::WndProc(Msg, WParam, LParam);
    }
    void DrawItem(int Index, RECT Rect, TOwnerDrawState State) override
    {
        drawn.push_back(Index);
        TCustomComboBox::DrawItem(Index, Rect, State);
    }
    void Click() override
    {
        // Logged before the base is called, so the entry stands even if a handler run from there
        // fails.
        events.push_back("click");
        TCustomComboBox::Click();
    }
    void Change() override
    {
        events.push_back("change");
        TCustomComboBox::Change();
    }
};

class ComboBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        form = NewTestForm(100, 100, 300, 200);
        combo = new LoggingComboBox(form);
        // Style, height, bounds and items are set before the control has a parent, so they must be
        // stored and carried into the window once it is made.
        combo->SetStyle(csOwnerDrawFixed);
        combo->SetItemHeight(23);
        combo->SetBounds(10, 10, 150, 29);
        // The object of each item is the code of its first letter dressed up as a pointer. It
        // serves as a marker to compare and must not be dereferenced.
        for (const char* text : {"alpha", "beta", "gamma"})
            combo->Items()->AddObject(text, reinterpret_cast<TObject*>(std::uintptr_t(text[0])));
        combo->SetParent(form);
        form->Show();
    }
    // The form owns the combo box, so deleting the form is enough.
    void TearDown() override { delete form; }
    HWND Window() { return combo->Handle(); }
    // Asks the window, not the control, so it shows what Windows has really taken over. An index
    // of -1 would ask for the selection field instead of an item.
    int ItemHeightOf(int index)
    {
        return static_cast<int>(SendMessageA(Window(), CB_GETITEMHEIGHT, WPARAM(index), 0));
    }

    TForm* form = nullptr;
    LoggingComboBox* combo = nullptr;
};

} // namespace

TEST_F(ComboBoxTest, MeasureRequestDuringCreationReachesTheControl)
{
    // The system measures the items while the window is being made; only the control knows 23.
    EXPECT_GT(combo->measured, 0);
    EXPECT_EQ(ItemHeightOf(0), 23);
    EXPECT_EQ(SendMessageA(Window(), CB_GETCOUNT, 0, 0), 3);
    // The closed box is the selection field: an item and its frame.
    RECT bounds{};
    GetWindowRect(Window(), &bounds);
    EXPECT_EQ(bounds.bottom - bounds.top, 23 + 6);
    EXPECT_EQ(combo->Height(), 23 + 6);

    // Later requests name the control by its id, which no sibling shares.
    auto* sibling = new LoggingComboBox(form);
    // A second combo box on the same form, with the default height, so a request passed to the
    // wrong control would not count on the first.
    sibling->SetParent(form);
    ASSERT_NE(GetDlgCtrlID(Window()), GetDlgCtrlID(sibling->Handle()));
    // The height starts at 5, a value that is wrong on purpose, so the 23 found afterwards must
    // have been written by the control.
    MEASUREITEMSTRUCT measure{ODT_COMBOBOX, UINT(GetDlgCtrlID(Window())), 0, 0, 5, 0};
    const int before = combo->measured;
    // Goes to the form, as Windows sends it to the parent, which has to find the control by its id
    // and pass the request on.
    SendMessageA(form->Handle(), WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
    EXPECT_EQ(combo->measured, before + 1);
    EXPECT_EQ(measure.itemHeight, 23u);
}

TEST_F(ComboBoxTest, DrawRequestsAreReflectedToTheControl)
{
    combo->SetItemIndex(1);
    Dib24 dib(combo->Width(), combo->Height());
    // Paints into a memory bitmap, so the check does not wait for a paint on the screen. The
    // closed box shows the selected item, hence index 1 as the last one drawn.
    SendMessageA(Window(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.DC()), PRF_CLIENT);
    ASSERT_FALSE(combo->drawn.empty());
    EXPECT_EQ(combo->drawn.back(), 1);
}

TEST_F(ComboBoxTest, ANewWindowKeepsItemsObjectsAndSelection)
{
    combo->SetItemIndex(2);
    // Kept to show that the new item height really led to another window. Otherwise the checks
    // below would only prove that an untouched window kept its content.
    HWND before = Window();
    combo->SetItemHeight(30);
    EXPECT_NE(Window(), before);
    EXPECT_EQ(ItemHeightOf(0), 30);
    EXPECT_EQ(SendMessageA(Window(), CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(combo->Items()->Objects(2), reinterpret_cast<TObject*>(std::uintptr_t('g')));

    // A plain list draws nothing itself but keeps the same content.
    combo->SetStyle(csDropDownList);
    EXPECT_EQ(GetWindowLongA(Window(), GWL_STYLE) & CBS_OWNERDRAWFIXED, 0);
    EXPECT_EQ(combo->ItemIndex(), 2);
    char text[16] = {};
    SendMessageA(Window(), CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "beta");
    // A height of 0 is ignored.
    combo->SetItemHeight(0);
    EXPECT_EQ(combo->ItemHeight(), 30);
}

TEST_F(ComboBoxTest, ItemChangesReachTheWindow)
{
    // The list becomes first, alpha, beta, gamma, so index 3 is gamma and three items remain. The
    // window must follow both steps.
    combo->Items()->Insert(0, "first");
    combo->Items()->Delete(3);
    EXPECT_EQ(SendMessageA(Window(), CB_GETCOUNT, 0, 0), 3);
    // A start index of -1 searches the whole list from the top. The answer is the position, or
    // CB_ERR when no item has this exact text.
    EXPECT_EQ(
        SendMessageA(Window(), CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("gamma")),
        CB_ERR);
    EXPECT_EQ(
        SendMessageA(Window(), CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("first")),
        0);
    combo->SetItemIndex(1);
    // Clearing must drop the selection as well, or index 1 would point into an empty list.
    combo->Items()->Clear();
    EXPECT_EQ(SendMessageA(Window(), CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(combo->ItemIndex(), -1);
    // An index outside the list selects nothing.
    combo->Items()->Add("only");
    combo->SetItemIndex(5);
    EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST_F(ComboBoxTest, AKeyboardPickClicksThenChanges)
{
    std::vector<std::string> handlers;
    combo->OnClick = [&](TObject*) { handlers.push_back("OnClick"); };
    // Reads the text through ItemIndex, so it also checks that the new index is in place before
    // OnChange runs.
    combo->OnChange = [&](TObject*) {
        handlers.push_back("OnChange " + combo->Items()->Strings(combo->ItemIndex()));
    };
    combo->SetItemIndex(0);
    SetFocus(Window());
    // Sent, so the pick is complete when the call returns. One step down from index 0 selects
    // beta.
    SendMessageA(Window(), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(combo->events, (std::vector<std::string>{"click", "change"}));
    EXPECT_EQ(handlers, (std::vector<std::string>{"OnClick", "OnChange beta"}));
    // Setting the index from code announces nothing.
    combo->SetItemIndex(2);
    EXPECT_EQ(combo->events.size(), 2u);
}

TEST(ComboBoxWithoutWindowTest, SelectionFollowsItemsInsertedAndDeleted)
{
    TCustomComboBox combo(nullptr);
    for (const char* text : {"a", "b", "c"})
        combo.Items()->Add(text);
    // Selects b. Deleting a moves it to 0, inserting z moves it back to 1, and deleting index 1
    // removes b itself, which leaves no selection.
    combo.SetItemIndex(1);
    combo.Items()->Delete(0);
    EXPECT_EQ(combo.ItemIndex(), 0);
    combo.Items()->Insert(0, "z");
    EXPECT_EQ(combo.ItemIndex(), 1);
    combo.Items()->Delete(1);
    EXPECT_EQ(combo.ItemIndex(), -1);
    // With no parent and no window, the index must have been kept by the control alone.
    EXPECT_FALSE(combo.HandleAllocated());
}

TEST(StringListTest, ChangesAreAnnouncedOncePerOutermostUpdate)
{
    TStringList list;
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    list.Add("Arial");
    list.AddObject("Courier", reinterpret_cast<TObject*>(std::uintptr_t{7}));
    EXPECT_EQ(changes, 2);
    // Two levels are opened. The inner EndUpdate must stay silent, and the outer one announces
    // both edits as a single change.
    list.BeginUpdate();
    list.BeginUpdate();
    list.Delete(0);
    list.Insert(0, "Times");
    list.EndUpdate();
    EXPECT_EQ(changes, 2);
    list.EndUpdate();
    EXPECT_EQ(changes, 3);
    // An update that changes nothing announces nothing.
    list.BeginUpdate();
    list.EndUpdate();
    EXPECT_EQ(changes, 3);

    // The search ignores case but needs the whole text, so "Cour" is not found.
    EXPECT_EQ(list.IndexOf("COURIER"), 1);
    EXPECT_EQ(list.Objects(1), reinterpret_cast<TObject*>(std::uintptr_t{7}));
    EXPECT_EQ(list.IndexOf("Cour"), -1);
    // Two entries are left, so 2 is one past the last, and -1 lies before the first.
    EXPECT_THROW(list.Delete(2), EStringListError);
    EXPECT_THROW(list.Insert(-1, "x"), EStringListError);

    TStringList copy;
    // Assign must bring the objects along with the texts, which the comparison of index 1 checks
    // on its own.
    copy.Assign(&list);
    EXPECT_TRUE(copy.Equals(list));
    EXPECT_EQ(copy.Objects(1), list.Objects(1));
}
