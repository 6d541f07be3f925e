// The font name combo box: selection by name, the filters, item height and font, the change
// control, events of a user's pick, loading in a form's layout, and items drawn to pixels.
#include "controls/FontNameComboBox.h"
#include "support/QimTest.h"
#include "support/WindowTest.h"
#include "toolkit/Forms.h"
#include "toolkit/StdCtrls.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks a font list combo box on two levels: through a live control on a test form, and through
// DrawFontNameItem painting straight into a bitmap. This fixture builds the form and combo and
// logs each event as text, so a test can compare the order of events together with the value a
// handler saw. A second fixture needs no window and compares pixels with icon tables. Expected
// lists come from CollectFontNames or from the combo's own items where possible, but several tests
// need Tahoma and ＭＳ ゴシック to be installed.
class FontNameComboBoxTest : public testing::Test {
protected:
    // The handlers are attached last, after the window exists, so the selection made while the new
    // window is filled does not appear in events and each test starts with an empty log.
    void SetUp() override
    {
        EnsureApplication();
        form = NewTestForm(100, 100, 300, 200);
        combo = new TFontNameComboBox(form);
        combo->Font()->SetName("Tahoma");
        combo->Font()->SetHeight(-12);
        combo->SetParent(form);
        form->Show();
        combo->HandleNeeded();
        combo->OnChange = [this](TObject* sender) {
            events.push_back("OnChange " + static_cast<TFontNameComboBox*>(sender)->Value());
        };
        combo->OnClick = [this](TObject*) { events.push_back("OnClick"); };
    }
    // The combo was constructed with the form as its owner, so it goes with the form and must not
    // be deleted here as well.
    void TearDown() override { delete form; }
    // The tests pass the raw pointer of a temporary list that dies at the end of the statement, so
    // their later checks hold only if the setter took over the names and not the pointer.
    static std::unique_ptr<TStringList> Names(std::initializer_list<const char*> names)
    {
        auto list = std::make_unique<TStringList>();
        for (const char* name : names)
            list->Add(name);
        return list;
    }
    // Asks the window itself, so a test can tell a height stored in the control from one that
    // reached Windows. Index 0 means the list items; -1 would mean the selection field.
    int WindowItemHeight()
    {
        return static_cast<int>(SendMessageA(combo->Handle(), CB_GETITEMHEIGHT, 0, 0));
    }

    TForm* form = nullptr;
    TFontNameComboBox* combo = nullptr;
    std::vector<std::string> events;
};

} // namespace

TEST_F(FontNameComboBoxTest, StartsWithTheDefaultFilterOverTheCatalogue)
{
    EXPECT_EQ(FontNameFiltersWord(combo->CollectFilters()), 255);
    EXPECT_TRUE(combo->ExclusiveFilters().Empty());
    EXPECT_TRUE(combo->IconVisible());
    EXPECT_FALSE(combo->TextFontFace());
    EXPECT_EQ(combo->IconPriority(), fipTrueType);
    EXPECT_EQ(combo->ItemHeight(), 16);
    EXPECT_EQ(combo->Style(), csOwnerDrawFixed);

    TStringList expected;
    // The expected list is collected with the same defaults on the same machine, so the test does
    // not depend on which fonts are installed.
    CollectFontNames(&expected, nullptr, nullptr, DefaultCollectFilters, {});
    ASSERT_GT(expected.Count(), 0);
    EXPECT_TRUE(combo->Items()->Equals(expected));
    EXPECT_EQ(SendMessageA(combo->Handle(), CB_GETCOUNT, 0, 0), expected.Count());
    // Filling the new window selected the first face.
    EXPECT_EQ(combo->Value(), expected.Strings(0));
}

TEST_F(FontNameComboBoxTest, ValueSelectsByNameOrTheFirstItem)
{
    // The lower-case spelling shows that the lookup ignores case and that Value returns the
    // spelling of the list.
    combo->SetValue("tahoma");
    EXPECT_EQ(combo->Value(), "Tahoma");
    EXPECT_EQ(events, (std::vector<std::string>{"OnChange Tahoma"}));
    combo->SetValue("TAHOMA");
    EXPECT_EQ(events.size(), 1u) << "the selected name again raises nothing";

    const std::string first = combo->Items()->Strings(0);
    for (const std::string& value : {std::string("No such face"), std::string()}) {
        // Each round goes back to Tahoma first. After the first round the first item is already
        // selected, and falling back to it again would change nothing and raise no event.
        combo->SetValue("Tahoma");
        events.clear();
        combo->SetValue(value);
        EXPECT_EQ(combo->Value(), first) << value;
        EXPECT_EQ(events, (std::vector<std::string>{"OnChange " + first})) << value;
    }
    // A double-byte name is found like any other.
    combo->SetValue(Utf8(u8"ＭＳ ゴシック"));
    EXPECT_EQ(combo->Value(), Utf8(u8"ＭＳ ゴシック"));

    // An empty list has nothing to select and raises nothing.
    combo->SetCollectFilters({});
    // With no collect filters the list is empty, which is the state the next checks need.
    EXPECT_EQ(combo->Items()->Count(), 0);
    events.clear();
    combo->SetValue("Tahoma");
    EXPECT_EQ(combo->Value(), "");
    EXPECT_TRUE(events.empty());
}

TEST_F(FontNameComboBoxTest, FiltersRefillAndKeepTheSelectionByName)
{
    combo->SetValue("Tahoma");
    // Of the type filters only one can stay. Coming from the empty set, both are new and fnfRaster
    // wins as the first in order.
    combo->SetExclusiveFilters({fnfRaster, fnfTrueType});
    EXPECT_EQ(combo->ExclusiveFilters(), (TFontNameFilters{fnfRaster}));
    ASSERT_GT(combo->Items()->Count(), 0);
    for (int i = 0; i < combo->Items()->Count(); ++i)
        EXPECT_TRUE(FontNameFiltersOf(*combo->Items(), i).Contains(fnfRaster));
    EXPECT_EQ(combo->Value(), combo->Items()->Strings(0)) << "Tahoma is gone, so the first";
    // The same pair now gives the other result: fnfRaster was already set, so fnfTrueType is the
    // newcomer and replaces it. The outcome depends on the previous set as well as on the
    // argument.
    combo->SetExclusiveFilters({fnfRaster, fnfTrueType});
    EXPECT_EQ(combo->ExclusiveFilters(), (TFontNameFilters{fnfTrueType}));
    // fnfFixedPitch is not one of the competing type filters, so it stays beside fnfTrueType.
    combo->SetExclusiveFilters({fnfTrueType, fnfFixedPitch});
    EXPECT_EQ(combo->ExclusiveFilters(), (TFontNameFilters{fnfTrueType, fnfFixedPitch}));
    EXPECT_GE(combo->Items()->IndexOf(Utf8(u8"ＭＳ ゴシック")), 0);
    EXPECT_LT(combo->Items()->IndexOf("Tahoma"), 0);

    // Whichever face is selected now is both TrueType and fixed pitch, so dropping the pitch
    // condition cannot remove it from the list.
    const std::string fixedPitch = combo->Value();
    combo->SetExclusiveFilters({fnfTrueType});
    EXPECT_EQ(combo->Value(), fixedPitch) << "still listed, so still selected";
    combo->SetValue("Tahoma");
    // The longer list may put Tahoma at another index, so the selection has to be found again by
    // name and not by position.
    combo->SetExclusiveFilters({});
    EXPECT_EQ(combo->Value(), "Tahoma");
}

TEST_F(FontNameComboBoxTest, VisibleAndInvisibleNamesExcludeEachOther)
{
    combo->VisibleFontNames()->Add("Helvetica");
    // Collection is narrowed to TrueType, yet a face named as visible is still expected in the
    // list.
    combo->SetCollectFilters({fnfTrueType});
    EXPECT_GE(combo->Items()->IndexOf("Helvetica"), 0);

    // The different case is deliberate: the name must leave the visible list although the
    // spellings differ.
    combo->InvisibleFontNames()->Add("HELVETICA");
    EXPECT_EQ(combo->VisibleFontNames()->Count(), 0);
    EXPECT_LT(combo->Items()->IndexOf("Helvetica"), 0);

    // The exclusion also works in the other direction when a whole list is assigned: Helvetica
    // becomes visible and so leaves the invisible names.
    combo->SetVisibleFontNames(Names({"Helvetica", "Tahoma"}).get());
    EXPECT_EQ(combo->InvisibleFontNames()->Count(), 0);
    EXPECT_GE(combo->Items()->IndexOf("Helvetica"), 0);

    // Only the shared name moves. Tahoma leaves the visible names and Helvetica stays there.
    combo->SetInvisibleFontNames(Names({"Tahoma"}).get());
    EXPECT_TRUE(combo->VisibleFontNames()->Equals(*Names({"Helvetica"})));
    EXPECT_LT(combo->Items()->IndexOf("Tahoma"), 0);
}

TEST_F(FontNameComboBoxTest, ItemHeightFollowsBoundsAndFont)
{
    combo->SetValue("Tahoma");
    HWND before = combo->Handle();
    // The item height is the control's height less 6, here 25 - 6 = 19. Applying it gives the
    // combo a new window, so the handle changes and the selection has to be carried over.
    combo->SetBounds(10, 10, 200, 25);
    EXPECT_EQ(combo->ItemHeight(), 19);
    EXPECT_EQ(WindowItemHeight(), 19);
    EXPECT_NE(combo->Handle(), before);
    EXPECT_EQ(combo->Value(), "Tahoma");

    // A font can raise the item height but does not lower it: 16 stays with a 12 pixel font, and a
    // 20 pixel font lifts it to 20.
    combo->SetItemHeight(16);
    combo->Font()->SetHeight(-12);
    EXPECT_EQ(combo->ItemHeight(), 16);
    combo->Font()->SetHeight(-20);
    EXPECT_EQ(combo->ItemHeight(), 20);

    // A height of 10 is below the smallest one accepted. The font comes back from -20 to -12 and
    // the item height ends at 12, so neither the old font nor the requested 10 survives.
    combo->SetItemHeight(10);
    EXPECT_EQ(combo->Font()->Height(), -12);
    EXPECT_EQ(combo->ItemHeight(), 12);
    EXPECT_EQ(WindowItemHeight(), 12);
    EXPECT_EQ(combo->Value(), "Tahoma");
    // The single event is the one from SetValue at the start of the test.
    EXPECT_TRUE(events.size() == 1u) << "a new window keeps the selection without an event";

    combo->SetItemHeight(0);
    // Here 6 - 6 leaves 0, so the result shows the lower limit of 12.
    combo->SetBounds(10, 10, 200, 6);
    EXPECT_EQ(combo->ItemHeight(), 12);
}

TEST_F(FontNameComboBoxTest, ChangeControlFollowsTheSelectionUntilItGoes)
{
    auto* label = new TLabel(form);
    // An unlisted face makes it visible that attaching the label changes its font.
    label->Font()->SetName("No such face");
    combo->SetValue("Tahoma");
    combo->SetChangeControl(label);
    // The label ends with the first face and not with Tahoma, which was selected before. That is
    // the fallback for an unknown name, here the label's own "No such face".
    EXPECT_EQ(label->Font()->Name(), combo->Items()->Strings(0));
    combo->SetValue(Utf8(u8"ＭＳ ゴシック"));
    EXPECT_EQ(label->Font()->Name(), Utf8(u8"ＭＳ ゴシック"));
    // Deleting the label while it is attached must clear the combo's pointer to it. Otherwise the
    // next selection would write to the font of a destroyed object.
    delete label;
    EXPECT_EQ(combo->ChangeControl(), nullptr);
    combo->SetValue("Tahoma");
    EXPECT_EQ(combo->Value(), "Tahoma");
}

TEST_F(FontNameComboBoxTest, AUsersPickRaisesChangeClickChange)
{
    auto* label = new TLabel(form);
    combo->SetChangeControl(label);
    combo->SetValue("Tahoma");
    const int tahoma = combo->ItemIndex();
    // Needs at least one face after Tahoma in the list, since the Down key moves the selection by
    // one.
    const std::string next = combo->Items()->Strings(tahoma + 1);
    events.clear();
    SetFocus(combo->Handle());
    // SendMessage returns after the key has been handled, so the events can be compared at once.
    // Unlike SetValue, which raises OnChange once, a pick raises it both before and after OnClick.
    SendMessageA(combo->Handle(), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(events,
              (std::vector<std::string>{"OnChange " + next, "OnClick", "OnChange " + next}));
    EXPECT_EQ(label->Font()->Name(), next);
}

TEST_F(FontNameComboBoxTest, AMousePickFromTheDroppedListRaisesTheSameEvents)
{
    combo->SetValue("Tahoma");
    // Two items down, so the pick differs from what a single step of the selection would give.
    const int target = combo->ItemIndex() + 2;
    const std::string name = combo->Items()->Strings(target);
    events.clear();
    combo->SetDroppedDown(true);
    COMBOBOXINFO info{};
    // GetComboBoxInfo fails unless the structure's size is filled in first.
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(combo->Handle(), &info));
    ASSERT_TRUE(combo->DroppedDown());
    RECT item{};
    ASSERT_NE(SendMessageA(info.hwndList, LB_GETITEMRECT, WPARAM(target),
                           reinterpret_cast<LPARAM>(&item)),
              LB_ERR);
    // The item's rectangle is in client coordinates of the list window, which is also what mouse
    // messages carry, so its centre needs no conversion.
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    // The move comes first because the dropped list highlights the item under the pointer, as it
    // would for a real mouse.
    SendMessageA(info.hwndList, WM_MOUSEMOVE, 0, at);
    SendMessageA(info.hwndList, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(info.hwndList, WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(PumpUntil([&] { return !combo->DroppedDown(); }, std::chrono::seconds(5)));
    EXPECT_EQ(combo->Value(), name);
    EXPECT_EQ(events,
              (std::vector<std::string>{"OnChange " + name, "OnClick", "OnChange " + name}));
}

namespace {

// Sets up its combo inside BeginLayout and EndLayout, as a form loading its layout does. Log is
// held by reference in the handler, so it must outlive the form.
class LayoutForm : public TForm {
public:
    LayoutForm(TComponent* AOwner, const std::string& Value, std::vector<std::string>& Log)
        : TForm(AOwner)
    {
        BeginLayout();
        SetBorderStyle(bsNone);
        SetBounds(50, 50, 300, 100);
        fncb = new TFontNameComboBox(this);
        fncb->SetParent(this);
        fncb->SetBounds(10, 10, 200, 25);
        // The value is set before the filters that decide the list, so it has to be kept until
        // EndLayout and looked up in the final list.
        fncb->SetValue(Value);
        // Loading starts from the empty set: of the type values only the first in order stays.
        fncb->SetExclusiveFilters({fnfTrueType, fnfRaster});
        fncb->OnChange = [&Log](TObject* sender) {
            Log.push_back("OnChange " + static_cast<TFontNameComboBox*>(sender)->Value());
        };
        // Loading is over by the time the constructor returns, so the state in between is saved
        // here for the test to read.
        valueWhileLoading = fncb->Value();
        itemsWhileLoading = fncb->Items()->Count();
        EndLayout();
    }
    TFontNameComboBox* fncb;
    std::string valueWhileLoading;
    int itemsWhileLoading;
};

} // namespace

TEST(FontNameComboBoxLayoutTest, ValueSetWhileLoadingIsAppliedAtTheEnd)
{
    EnsureApplication();
    // The last raster face, so that falling back to the first item would show.
    TStringList raster;
    CollectFontNames(&raster, nullptr, nullptr, DefaultCollectFilters, {fnfRaster});
    // With a single raster face the last would also be the first, and a lost value could not be
    // told from a kept one.
    ASSERT_GE(raster.Count(), 2);
    const std::string value = raster.Strings(raster.Count() - 1);

    std::vector<std::string> log;
    auto* form = new LayoutForm(Application, value, log);
    EXPECT_EQ(form->valueWhileLoading, "");
    EXPECT_EQ(form->itemsWhileLoading, 0);
    EXPECT_EQ(form->fncb->ItemHeight(), 19);
    EXPECT_EQ(form->fncb->ExclusiveFilters(), (TFontNameFilters{fnfRaster}));
    EXPECT_TRUE(form->fncb->Items()->Equals(raster));
    EXPECT_EQ(form->fncb->Value(), value);
    // One event for the whole load: neither the filter change nor a passing selection of the first
    // item may add another.
    EXPECT_EQ(log, (std::vector<std::string>{"OnChange " + value}));
    form->Show();
    // Compares the window's own selection with the control's index once the form is shown; the log
    // must not grow from this.
    EXPECT_EQ(SendMessageA(form->fncb->Handle(), CB_GETCURSEL, 0, 0), form->fncb->ItemIndex());
    EXPECT_EQ(form->fncb->Value(), value);
    EXPECT_EQ(log.size(), 1u);
    delete form;
}

// ---- Drawing

namespace {

// Icons are combined with this colour by XOR. White turns (10, 90, 30) into (245, 165, 225), while
// black leaves it unchanged and so acts as the transparent part of an icon.
constexpr COLORREF Background = RGB(10, 90, 30);

// The icons as their source draws them: '.' black, g grey, # white, c aqua.
const char* const TrueTypeRows[16] = {
    "................", "................", "..gggggggg......", "..gg.gg.gg......",
    "..g..gg..g......", ".....g########..", ".....g##.##.##..", ".....g#..##..#..",
    ".....g#..##..#..", ".....gg..##.....", "...gggggg##.....", ".........##.....",
    ".........##.....", ".......######...", "................", "................"};
const char* const DeviceRows[16] = {
    "................", "................", "....#####.......", "....#...##......",
    "....#.gg#.#.....", "....#...####....", "....#.gggg.#....", "....#......#....",
    "...##########...", "..#g.g.g.g.g.#..", "..#.g.g.g.gcg#..", "...##########...",
    "...#gggggggg#...", "....########....", "................", "................"};

COLORREF IconColour(char c)
{
    switch (c) {
    case 'g':
        return RGB(128, 128, 128);
    case '#':
        return RGB(255, 255, 255);
    case 'c':
        return RGB(0, 255, 255);
    default:
        return RGB(0, 0, 0);
    }
}

enum class Icon { None, TrueType, Device };

struct Drawn {
    std::unique_ptr<Dib24> dib;
    RECT rect;
};

// Paints single items without a combo box. The items cover a face with both icons to choose from,
// a printer face, a raster face and a TrueType face that is not on the printer.
class FontNameItemDrawTest : public testing::Test {
protected:
    void SetUp() override
    {
        items.AddObject("Arial", Kind(FontKind::TrueType | FontKind::OnPrinter));
        items.AddObject("Helvetica",
                        Kind(FontKind::Device | FontKind::OnPrinter | FontKind::PrinterOnly));
        items.AddObject("HHH", Kind(FontKind::Raster));
        items.AddObject("Symbol", Kind(FontKind::TrueType | (2u << 16)));
    }
    // Stores the flags in the place of an object pointer. The result is a number and not an
    // address, so it must not be dereferenced or deleted.
    static TObject* Kind(std::uint32_t kind)
    {
        return reinterpret_cast<TObject*>(std::uintptr_t{kind});
    }
    // Draws one item into a 120 x 21 rectangle at (0, 3) of a larger DIB.
    Drawn Draw(int index, TFontNameFilters collect = DefaultCollectFilters, bool enabled = true,
               bool iconVisible = true, TFontIconPriority priority = fipTrueType,
               bool textFontFace = false)
    {
        Drawn drawn{std::make_unique<Dib24>(130, 30), RECT{0, 3, 120, 24}};
        // An odd colour marks the bitmap around the item: three rows above, six below and ten
        // columns to the right. A pixel that loses it was painted outside the rectangle.
        drawn.dib->Fill(RGB(1, 2, 3));
        TCanvas canvas;
        canvas.SetHandle(drawn.dib->DC());
        canvas.Font()->SetName("Tahoma");
        canvas.Font()->SetHeight(-13);
        // Without antialiasing each text pixel has exactly the font's colour, which the pixel
        // counts rely on.
        canvas.Font()->SetQuality(fqNonAntialiased);
        canvas.Font()->SetColor(clBlack);
        canvas.Brush()->SetColor(Background);
        DrawFontNameItem(&canvas, textFontFace, collect, enabled, iconVisible, priority, &items,
                         index, drawn.rect);
        // Drawing an icon may need another copy mode, but the canvas must come back with the usual
        // one.
        EXPECT_EQ(canvas.CopyMode(), SRCCOPY);
        // The DC belongs to the bitmap, so the canvas lets go of it before it is destroyed.
        canvas.SetHandle(nullptr);
        // GDI may batch its calls, so they are flushed before the pixels are read.
        GdiFlush();
        return drawn;
    }
    // Which icon the 16 x 16 block at (2, 5) holds: the background XOR an icon, or neither.
    static Icon IconAt(const Dib24& dib)
    {
        auto matches = [&](const char* const* rows) {
            // The block is centred in the 21 rows of the item: (21 - 16) / 2 = 2, and 3 + 2 gives
            // row 5. All 256 pixels must match, so an icon shifted by one pixel counts as None.
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    if (dib.Pixel(2 + x, 5 + y) != (Background ^ IconColour(rows[y][x])))
                        return false;
            return true;
        };
        if (matches(TrueTypeRows))
            return Icon::TrueType;
        if (matches(DeviceRows))
            return Icon::Device;
        return Icon::None;
    }
    // The leftmost column of the item with a pixel other than the background (of an item
    // drawn without an icon).
    static int TextLeft(const Dib24& dib)
    {
        // Columns form the outer loop, so the first hit is the leftmost one. The limits are those
        // of the item, because the marker colour around it would count as text.
        for (int x = 0; x < 120; ++x)
            for (int y = 3; y < 24; ++y)
                if (dib.Pixel(x, y) != Background)
                    return x;
        return -1;
    }

    TStringList items;
};

} // namespace

TEST_F(FontNameItemDrawTest, IconChoiceByKindCollectSetAndPriority)
{
    // Works on a copy, so the shared default set keeps fnfTrueType for the other cases.
    const TFontNameFilters noTrueType =
        TFontNameFilters(DefaultCollectFilters).Exclude(fnfTrueType);
    // Item 0 is TrueType and on the printer, so the priority decides. Once TrueType is not
    // collected it gets the device icon even with fipTrueType, while item 3 has no printer flag to
    // fall back on and gets none.
    struct Case {
        int index;
        TFontIconPriority priority;
        TFontNameFilters collect;
        Icon icon;
    } cases[] = {
        {0, fipTrueType, DefaultCollectFilters, Icon::TrueType},
        {0, fipPrinter, DefaultCollectFilters, Icon::Device},
        {1, fipTrueType, DefaultCollectFilters, Icon::Device},
        {1, fipPrinter, DefaultCollectFilters, Icon::Device},
        {2, fipTrueType, DefaultCollectFilters, Icon::None},
        {0, fipTrueType, noTrueType, Icon::Device},
        {3, fipTrueType, noTrueType, Icon::None},
    };
    for (const Case& c : cases) {
        const Drawn drawn = Draw(c.index, c.collect, true, true, c.priority);
        EXPECT_EQ(IconAt(*drawn.dib), c.icon) << c.index << " " << c.priority;
        // The item's rectangle only: nothing above or below it is touched.
        EXPECT_EQ(drawn.dib->Pixel(5, 2), RGB(1, 2, 3));
        EXPECT_EQ(drawn.dib->Pixel(5, 24), RGB(1, 2, 3));
    }
}

TEST_F(FontNameItemDrawTest, NamesStartAfterTheIconColumnOrTwoPixelsIn)
{
    // "HHH" has no icon, yet its name lines up with those that have one.
    const int withColumn = TextLeft(*Draw(2).dib);
    const int withoutColumn = TextLeft(*Draw(2, DefaultCollectFilters, true, false).dib);
    ASSERT_GE(withoutColumn, 2);
    EXPECT_LE(withoutColumn, 4);
    // The icon column takes the 16 pixels of the icon and 2 more. Comparing two positions of the
    // same text cancels the blank space left of the H.
    EXPECT_EQ(withColumn - withoutColumn, 18);
    EXPECT_EQ(IconAt(*Draw(0, DefaultCollectFilters, true, false).dib), Icon::None);

    // An index outside the list only fills the background.
    const Drawn none = Draw(-1);
    // The rectangle is 120 by 21, so 2520 pixels of background mean that nothing else was drawn in
    // it.
    EXPECT_EQ(none.dib->Count(Background), 120 * 21);
}

TEST_F(FontNameItemDrawTest, DisabledTextIsGreyAndOwnFaceChangesTheGlyphs)
{
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    const Drawn enabled = Draw(2, DefaultCollectFilters, true, false);
    const Drawn disabled = Draw(2, DefaultCollectFilters, false, false);
    EXPECT_GT(enabled.dib->Count(RGB(0, 0, 0)), 20);
    EXPECT_EQ(disabled.dib->Count(RGB(0, 0, 0)), 0);
    // Equal counts show that disabling changes the colour and leaves the glyphs in place.
    EXPECT_EQ(disabled.dib->Count(grey), enabled.dib->Count(RGB(0, 0, 0)));

    const Drawn plain = Draw(3, DefaultCollectFilters, true, false, fipTrueType, false);
    const Drawn ownFace = Draw(3, DefaultCollectFilters, true, false, fipTrueType, true);
    int differing = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 130; ++x)
            differing += plain.dib->Pixel(x, y) != ownFace.dib->Pixel(x, y);
    EXPECT_GT(differing, 10);
}

TEST_F(FontNameComboBoxTest, TheControlDrawsItsFieldAndRepaintsWhenEnabledChanges)
{
    combo->Font()->SetQuality(fqNonAntialiased);
    combo->Font()->SetColor(clBlack);
    combo->SetColor(clWhite);
    combo->SetValue("Tahoma");
    // Has the control draw itself into a bitmap through WM_PRINTCLIENT, which does not depend on
    // what is visible on the screen.
    auto field = [&] {
        auto dib = std::make_unique<Dib24>(combo->Width(), combo->Height());
        dib->Fill(RGB(1, 2, 3));
        SendMessageA(combo->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib->DC()),
                     PRF_CLIENT);
        GdiFlush();
        return dib;
    };
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    // Unfocused, the field is drawn in the control's colours.
    const auto enabled = field();
    EXPECT_GT(enabled->Count(RGB(0, 0, 0)), 20);
    EXPECT_GT(enabled->Count(RGB(255, 255, 255)), 100);

    // Clears any pending repaint first, so the update region found after SetEnabled can only come
    // from that call.
    UpdateWindow(combo->Handle());
    combo->SetEnabled(false);
    EXPECT_TRUE(GetUpdateRect(combo->Handle(), nullptr, FALSE));
    const auto disabled = field();
    EXPECT_GT(disabled->Count(grey), 20);
}
