// The display options dialog: its layout, the clock's menu command that seeds and shows it,
// editing the previews (faces, size steps, colour picks), OK and the ways to cancel, the tray
// menu while it is open, and a screenshot of it.
#include "ClockFixture.h"
#include "app/Option.h"
#include "support/FileDialogDriver.h"
#include "support/PictureFiles.h"
#include "support/QimTest.h"
#include "toolkit/IniFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

// The values the dialog edits for one line of the clock. The defaulted comparison lets a test
// check them in one expectation; positions and the offsets of highlight and shadow are not part of
// it, so tests that care about those compare them separately.
struct LineState {
    std::string face;
    int size;
    TColor color, highlight, shadow;
    bool operator==(const LineState&) const = default;
};

LineState StateOf(TShadowLabel* line)
{
    // The order has to follow the members of LineState. The last three share a type, so a swapped
    // pair would still compile and the tests would compare the wrong colours.
    return {line->Font()->Name(), line->Font()->Size(), line->Font()->Color(),
            line->Highlight()->Color(), line->Shadow()->Color()};
}

// The counterpart of StateOf: reading the line back afterwards is expected to give an equal state.
// Tests use it both to set the starting point and to undo what an earlier pass of a loop applied.
void SetLine(TShadowLabel* line, const LineState& state)
{
    line->Font()->SetName(state.face);
    line->Font()->SetSize(state.size);
    line->Font()->SetColor(state.color);
    line->Highlight()->SetColor(state.highlight);
    line->Shadow()->SetColor(state.shadow);
}

// A click of the left button on a windowless control of the dialog, handled before it returns.
void Click(const TControl* button)
{
    // The button has no window of its own, so the message goes to the dialog's window with the
    // button's centre as the point. When the button runs a modal colour dialog, the call returns
    // after that dialog has closed.
    SendClick(frmOption->Handle(), CentreOf(button));
}

// A click on the up or down arrow of a spin button.
void ClickArrow(TSpinButton* spin, TSpinButtonPart part)
{
    // The point is in the spin button's own client area, which is 17 wide and 25 high in the
    // layout test: x = 8 is the middle, y = 3 lies in the upper half and y = 20 in the lower.
    const LPARAM at = MAKELPARAM(8, part == sbUp ? 3 : 20);
    // Press and release are both sent, not posted, so the size has changed by the time the
    // function returns and the caller can read the label in its next statement.
    SendMessageA(spin->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(spin->Handle(), WM_LBUTTONUP, 0, at);
}

// Picks a colour in the real colour dialog run by a colour button: types it and confirms, or
// types it and cancels.
void PickColour(const TControl* button, COLORREF colour, bool confirm, bool addCustom = false)
{
    // The driver has to exist before the click, because the click does not return until the colour
    // dialog is gone. From then on it is the driver's callback that types and presses the buttons.
    FileDialogDriver driver(
        [=](HWND dialog) {
            FileDialogDriver::TypeColour(dialog, colour);
            // Pressed after the colour is typed and before the dialog closes, so that the typed
            // colour is what enters the custom colours.
            if (addCustom)
                FileDialogDriver::Press(dialog, FileDialogDriver::AddCustomButton);
            FileDialogDriver::Press(dialog, confirm ? IDOK : IDCANCEL);
        },
        FileDialogDriver::RedBox);
    Click(button);
    EXPECT_TRUE(driver.Finished());
}

// The real dialog asked for a template that is not there: the platform cannot show it.
BOOL WINAPI ChooseColorThatCannotShow(LPCHOOSECOLORW parameters)
{
    // With this flag ChooseColorW loads the dialog template named below from the given module. The
    // test program has no such resource, so the call fails and returns FALSE before a window
    // appears. The structure declares hInstance as HWND, hence the cast.
    parameters->Flags |= CC_ENABLETEMPLATE;
    parameters->hInstance = reinterpret_cast<HWND>(GetModuleHandleA(nullptr));
    parameters->lpTemplateName = L"NoSuchColourTemplate";
    return ChooseColorW(parameters);
}

// The two lines share no value: faces, sizes and colours all differ. An edit or a seed that lands
// on the wrong line, or a highlight mistaken for a shadow, therefore shows up as a failed
// comparison.
const LineState TimeLine{Utf8(u8"ＭＳ ゴシック"), 20, RGB(10, 20, 30), RGB(200, 210, 220),
                         RGB(1, 2, 3)};
// Size 11 leaves room for a step either way within the range, so the tests can expect 12 after an
// up arrow and 10 after a down arrow.
const LineState ITLine{Utf8(u8"ＭＳ Ｐゴシック"), 11, RGB(40, 50, 60), RGB(70, 80, 90),
                       RGB(4, 5, 6)};

// Puts the options dialog beside the fixture's clock. The globals frmMain and frmOption are set
// for the length of one test, and a test that makes the clock again has to point frmMain at the
// new one, as ReopenClockWithSizes does.
class OptionTest : public ClockFixture {
protected:
    void SetUp() override
    {
        // The base class goes first because it makes the clock that frmMain and both SetLine calls
        // need. The lines may be set after the dialog is constructed, since the dialog takes its
        // values when it is opened.
        ClockFixture::SetUp();
        frmMain = form;
        frmOption = new TfrmOption(Application);
        SetLine(form->shlTime, TimeLine);
        SetLine(form->shlIT, ITLine);
    }
    void TearDown() override
    {
        // The replacement colour function is static and outlives the test. Resetting it here
        // covers a test that ended between setting it and putting it back itself.
        TColorDialog::SetChooseColor(nullptr);
        // The dialog goes before the base class tears the clock down, and both globals are cleared
        // so that neither is left pointing at a deleted form.
        delete frmOption;
        frmOption = nullptr;
        frmMain = nullptr;
        ClockFixture::TearDown();
    }
    // Opens the dialog through the clock's menu item and runs the step inside it; the step ends
    // by closing it.
    void OpenDialog(std::function<void()> step)
    {
        // Queued before the click below, because that click runs the dialog modally and returns
        // when the step has closed it. A step that leaves the dialog open would keep the test
        // waiting in Click.
        RunSteps({std::move(step)});
        form->pomOption->Click();
        EXPECT_FALSE(IsWindowVisible(frmOption->Handle())) << "closed again";
    }
    // Writes both lines' sizes into the settings file and makes the clock again from it.
    void ReopenClockWithSizes(int size)
    {
        // The old clock is gone before the file is written, and the new one is made afterwards
        // because it takes its sizes from the file. Pointers to the old form or its labels are
        // invalid after this call.
        delete form;
        const std::string path = SettingsPath();
        for (const char* section : {"Clock", "IT"})
            WritePrivateProfileStringA(section, "FS", std::to_string(size).c_str(), path.c_str());
        form = new TfrmMain(Application);
        frmMain = form;
        form->Show();
    }
    // Opens the file anew for each question, so it sees what was last written. A missing key reads
    // as an empty text, which makes a comparison with an expected value fail.
    std::string Setting(const char* section, const char* key)
    {
        return TIniFile(SettingsPath()).ReadString(section, key, "");
    }
};

} // namespace

// Examines the dialog as constructed, without opening it, so captions and fonts are still the
// designed ones and not values seeded from the clock.
TEST_F(OptionTest, IsADialogLaidOutAsDesigned)
{
    TfrmOption& d = *frmOption;
    EXPECT_EQ(d.Caption(), Utf8(u8"表示設定"));
    EXPECT_EQ(d.BorderStyle(), bsDialog);
    EXPECT_EQ(d.Position(), poScreenCenter);
    RECT client{};
    GetClientRect(d.Handle(), &client);
    // 449 is the right edge of the second column, Bevel5 at 256 plus its width of 193. The height
    // of 299 leaves two pixels under the buttons, which end at 272 + 25 = 297.
    EXPECT_EQ(client.right, 449) << "the client area, inside the frame, with the rows beside";
    EXPECT_EQ(client.bottom, 299);
    EXPECT_EQ(d.Font()->Name(), Utf8(u8"ＭＳ Ｐゴシック"));
    EXPECT_EQ(d.Font()->Charset(), SHIFTJIS_CHARSET);
    const LONG style = GetWindowLongA(d.Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU) << "a close box";
    // The masked value is nonzero if even one of the three styles is set, so this single check
    // rules out a minimise box, a maximise box and a sizing frame together.
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));

    // RECT serves here as four plain numbers: right holds a width and bottom a height. A width of
    // 0 means that the control sizes itself, and the loop then compares its place alone.
    struct Place {
        TControl* control;
        TWinControl* parent;
        RECT bounds; // left, top, width, height
    };
    // Places are relative to the parent named in the row, so the 4, 4 of shlTimeS counts from the
    // corner of Panel1 and not from that of the dialog.
    const Place places[] = {
        {d.Bevel3, &d, {0, 0, 249, 129}},
        {d.fncbTime, &d, {88, 8, 153, 25}},
        {d.Panel1, &d, {8, 40, 121, 81}},
        {d.shlTimeS, d.Panel1, {4, 4, 0, 0}},
        {d.lblTimeS, &d, {192, 40, 25, 12}},
        {d.spbTime, &d, {224, 40, 17, 25}},
        {d.sbtTHC, &d, {152, 72, 73, 17}},
        {d.sbtTC, &d, {160, 88, 73, 17}},
        {d.sbtTSC, &d, {168, 104, 73, 17}},
        {d.Bevel4, &d, {0, 136, 249, 129}},
        {d.fncbIT, &d, {88, 144, 153, 25}},
        {d.Panel2, &d, {8, 176, 121, 81}},
        {d.shlITS, d.Panel2, {5, 4, 0, 0}},
        {d.lblITS, &d, {192, 176, 25, 12}},
        {d.spbIT, &d, {224, 176, 17, 25}},
        {d.sbtITHC, &d, {152, 208, 73, 17}},
        {d.sbtITC, &d, {160, 224, 73, 17}},
        {d.sbtITSC, &d, {168, 240, 73, 17}},
        {d.sbtOK, &d, {96, 272, 65, 25}},
        {d.sbtCancel, &d, {176, 272, 65, 25}},
        {d.Label1, &d, {56, 16, 0, 0}},
        {d.Label3, &d, {136, 40, 0, 0}},
        {d.Label5, &d, {136, 88, 0, 0}},
        {d.Label2, &d, {8, 144, 0, 0}},
        {d.Label7, &d, {48, 160, 0, 0}},
        {d.Label4, &d, {136, 176, 0, 0}},
        {d.Label6, &d, {136, 224, 0, 0}},
        // Beside the sections: the time line's format and the beat's decimals.
        {d.Bevel5, &d, {256, 0, 193, 129}},
        {d.Label8, &d, {264, 16, 0, 0}},
        {d.cbFormat, &d, {296, 8, 145, 23}},
        {d.lblFormatS, &d, {264, 84, 177, 40}},
        {d.Label10, &d, {264, 40, 0, 0}},
        {d.cbZone, &d, {264, 56, 177, 23}},
        {d.Bevel6, &d, {256, 136, 193, 129}},
        {d.Label9, &d, {264, 152, 0, 0}},
        {d.cbDecimals, &d, {296, 144, 145, 23}},
        {d.lblDecimalsS, &d, {264, 176, 177, 12}},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.control->Name());
        EXPECT_EQ(p.control->Parent(), p.parent);
        EXPECT_EQ(p.control->Left(), p.bounds.left);
        EXPECT_EQ(p.control->Top(), p.bounds.top);
        // Labels and previews size themselves to their text.
        if (p.bounds.right != 0) {
            EXPECT_EQ(p.control->Width(), p.bounds.right);
            EXPECT_EQ(p.control->Height(), p.bounds.bottom);
        }
    }
    const std::pair<TLabel*, const char8_t*> labels[] = {
        {d.Label1, u8"時計"},   {d.Label3, u8"サイズ"},
        {d.Label5, u8"色"},     {d.Label2, u8"インターネット"},
        {d.Label7, u8"タイム"}, {d.Label4, u8"サイズ"},
        {d.Label6, u8"色"},     {d.Label8, u8"書式"},
        {d.Label9, u8"小数"},   {d.Label10, u8"タイムゾーン"}};
    for (auto [label, caption] : labels) {
        EXPECT_EQ(label->Caption(), Utf8(caption));
        EXPECT_EQ(label->Font()->Style(), TFontStyles{fsBold});
        EXPECT_EQ(label->Font()->Name(), d.Font()->Name());
    }
    const std::pair<TSpeedButton*, const char8_t*> buttons[] = {{d.sbtTHC, u8"明るいところ"},
                                                                {d.sbtTC, u8"字"},
                                                                {d.sbtTSC, u8"暗いところ"},
                                                                {d.sbtITHC, u8"明るいところ"},
                                                                {d.sbtITC, u8"字"},
                                                                {d.sbtITSC, u8"暗いところ"},
                                                                {d.sbtOK, u8"OK"},
                                                                {d.sbtCancel, u8"キャンセル"}};
    for (auto [button, caption] : buttons) {
        EXPECT_EQ(button->Caption(), Utf8(caption));
        EXPECT_TRUE(button->Flat());
    }
    // The size labels keep a fixed box and align to the right, so a number changing between one
    // and two digits stays beside its spin button instead of resizing the label.
    for (TLabel* size : {d.lblTimeS, d.lblITS}) {
        EXPECT_FALSE(size->AutoSize());
        EXPECT_EQ(size->Alignment(), taRightJustify);
        EXPECT_EQ(size->Layout(), tlCenter);
    }
    // The designed text is still there because nothing has seeded the dialog yet; on opening, the
    // label gets the size of the clock's line.
    EXPECT_EQ(d.lblTimeS->Caption(), "lblTimeS");
    for (TPanel* panel : {d.Panel1, d.Panel2})
        EXPECT_EQ(panel->BevelOuter(), bvLowered);
    for (TFontNameComboBox* box : {d.fncbTime, d.fncbIT}) {
        EXPECT_EQ(box->ItemHeight(), 19);
        EXPECT_TRUE(box->TextFontFace());
        EXPECT_EQ(box->Value(), Utf8(u8"ＭＳ Ｐゴシック"));
    }
    EXPECT_EQ(d.shlTimeS->Caption(), "12:34:56");
    EXPECT_EQ(d.shlITS->Caption(), "@789");
    for (TShadowLabel* preview : {d.shlTimeS, d.shlITS}) {
        EXPECT_EQ(preview->Font()->Name(), Utf8(u8"ＭＳ Ｐゴシック"));
        // A negative font height gives the character height without internal leading, in pixels.
        // At 96 dots per inch, 12 pixels are 12 * 72 / 96 = 9 points.
        EXPECT_EQ(preview->Font()->Height(), -12);
        EXPECT_EQ(preview->Font()->Charset(), DEFAULT_CHARSET);
        EXPECT_TRUE(preview->Transparent());
        EXPECT_EQ(preview->GradationColor(), clBlack);
        EXPECT_EQ(preview->Highlight()->Color(), clWhite);
        EXPECT_EQ(preview->Highlight()->OffsetLeft(), -1);
        EXPECT_EQ(preview->Highlight()->OffsetTop(), -1);
        EXPECT_EQ(preview->Shadow()->Color(), clSilver);
        EXPECT_EQ(preview->Shadow()->OffsetLeft(), 1);
    }
    EXPECT_EQ(d.Panel1->TabOrder(), 0);
    EXPECT_EQ(d.Panel2->TabOrder(), 1);
    // Tab walks the controls in reading order, the flat buttons among them, and round again.
    const std::vector<TControl*> readingOrder{
        d.fncbTime, d.spbTime, d.sbtTHC, d.sbtTC,   d.sbtTSC,     d.cbFormat, d.cbZone,   d.fncbIT,
        d.spbIT,    d.sbtITHC, d.sbtITC, d.sbtITSC, d.cbDecimals, d.sbtOK,    d.sbtCancel};
    std::vector<TControl*> order;
    TControl* walk = nullptr;
    // Starting from null gives the first stop. The loop makes 16 steps for the 15 controls, so the
    // last entry is the step past sbtCancel that has to come round to fncbTime again.
    for (size_t i = 0; i <= readingOrder.size(); ++i)
        order.push_back(walk = d.NextTabStop(walk, true));
    EXPECT_EQ(std::vector<TControl*>(order.begin(), order.end() - 1), readingOrder);
    EXPECT_EQ(order.back(), d.fncbTime);
    EXPECT_EQ(d.NextTabStop(d.fncbTime, false), d.sbtCancel);
    // The windows stand in the same order for the dialog manager.
    HWND window = nullptr;
    std::vector<HWND> windows;
    // Seven steps for the seven controls with a window. The flat buttons have none, so the dialog
    // manager cannot see them, and the dialog's own NextTabStop has to include them.
    for (int i = 0; i < 7; ++i)
        windows.push_back(window = GetNextDlgTabItem(d.Handle(), window, FALSE));
    EXPECT_EQ(windows,
              (std::vector<HWND>{d.fncbTime->Handle(), d.spbTime->Handle(), d.cbFormat->Handle(),
                                 d.cbZone->Handle(), d.fncbIT->Handle(), d.spbIT->Handle(),
                                 d.cbDecimals->Handle()}));
}

TEST_F(OptionTest, TheKeyboardAloneEditsALineWhichEnterAppliesAndEscapeDoesNot)
{
    // Keys on the real keyboard into the open dialog, each step waiting for the last one's
    // effect: Tab to the Internet Time line's text colour, open the colour dialog on it (with
    // Enter, which is then no OK, or with Space), Shift+Tab back to its size, Up, then Enter or
    // Escape.
    const COLORREF picked = RGB(12, 34, 56);
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "Enter" : "Escape");
        // The Enter pass has changed the Internet Time line, so both lines are put back before the
        // Escape pass, which expects them untouched.
        SetLine(form->shlTime, TimeLine);
        SetLine(form->shlIT, ITLine);
        std::vector<TControl*> visited;
        // Held outside the steps because the driver must outlive the step that makes it: the key
        // pressed there is handled later, and the colour dialog is open while following steps
        // wait.
        std::unique_ptr<FileDialogDriver> driver;
        bool colourDialogDone = false;
        int ticks = 0;
        // Holds a step until its condition is true or it has been asked 100 times. Giving up
        // counts as done, so lost keys end in failed expectations and not in a hang. The counter
        // is shared by the steps and returns to 0 for the next wait.
        const auto until = [&ticks](bool condition) {
            if (!condition && ++ticks < 100)
                return false;
            ticks = 0;
            return true;
        };
        RunStepsWhen({
            [&] {
                visited.push_back(frmOption->FocusedControl());
                // Ten stops from fncbTime, in the reading order checked by the layout test:
                // spbTime, three colour buttons, cbFormat, cbZone, fncbIT, spbIT, sbtITHC and then
                // sbtITC.
                for (int i = 0; i < 10; ++i)
                    PressKey(VK_TAB);
                return true;
            },
            [&] { return until(frmOption->FocusedControl() == frmOption->sbtITC); },
            [&] {
                visited.push_back(frmOption->FocusedControl());
                // Made before the key is pressed, so that it is already waiting when the colour
                // dialog appears.
                driver = std::make_unique<FileDialogDriver>(
                    [=](HWND dialog) {
                        FileDialogDriver::TypeColour(dialog, picked);
                        FileDialogDriver::Press(dialog, IDOK);
                    },
                    FileDialogDriver::RedBox);
                PressKey(confirm ? VK_RETURN : VK_SPACE);
                return true;
            },
            [&] {
                // The new colour alone is not enough. A modal colour dialog disables its owner,
                // and keys pressed before the options dialog is enabled again would not reach it.
                return until(frmOption->shlITS->Font()->Color() == static_cast<TColor>(picked) &&
                             IsWindowEnabled(frmOption->Handle()));
            },
            [&] {
                colourDialogDone = driver->Finished();
                // Two stops back from sbtITC: first sbtITHC, then spbIT.
                PressChord(VK_SHIFT, VK_TAB);
                PressChord(VK_SHIFT, VK_TAB);
                return true;
            },
            [&] { return until(frmOption->FocusedControl() == frmOption->spbIT); },
            [&] {
                visited.push_back(frmOption->FocusedControl());
                PressKey(VK_UP);
                return true;
            },
            [&] { return until(frmOption->lblITS->Caption() == "12"); },
            [&] {
                PressKey(confirm ? VK_RETURN : VK_ESCAPE);
                return true;
            },
            [&] {
                // Returns false while the dialog is still closing. Once the wait gives up, the
                // cancel handler closes it, because the menu item's Click below does not return
                // before that.
                if (!until(!IsWindowVisible(frmOption->Handle())))
                    return false;
                // Never left open by keys that went astray.
                if (IsWindowVisible(frmOption->Handle()))
                    frmOption->sbtCancelClick(frmOption);
                return true;
            },
        });
        form->pomOption->Click();
        // The focus noted at the three stops shows that the keys went where they were meant to,
        // and not merely that the values came out right.
        EXPECT_EQ(visited, (std::vector<TControl*>{frmOption->fncbTime, frmOption->sbtITC,
                                                   frmOption->spbIT}));
        EXPECT_TRUE(colourDialogDone);
        EXPECT_EQ(StateOf(form->shlTime), TimeLine);
        if (!confirm) {
            EXPECT_EQ(StateOf(form->shlIT), ITLine);
            continue;
        }
        LineState it = ITLine;
        it.size = 12;
        it.color = picked;
        EXPECT_EQ(StateOf(form->shlIT), it);
        TCloseAction action = caHide;
        // Calling the close handler directly is enough to have the settings written; the
        // expectations that follow read the file.
        form->FormClose(form, action);
        // Colours are stored as the decimal value of the COLORREF, whose lowest byte is red:
        // RGB(12, 34, 56) is 12 + 34 * 256 + 56 * 65536 = 3678732.
        EXPECT_EQ(Setting("IT", "FC"), std::to_string(picked));
        EXPECT_EQ(Setting("IT", "FS"), "12");
    }
}

TEST_F(OptionTest, SeedsFromTheClockAndOkAppliesTheEditsToTheClockAndTheSettingsFile)
{
    // Collected inside the step and compared after the dialog has closed. A fatal assertion inside
    // the step would return from it before the click on OK and leave the dialog open.
    std::vector<LineState> seeded;
    std::string timeSize, itSize, timeFace;
    const POINT place{form->shlTime->Left(), form->shlTime->Top()};
    OpenDialog([&] {
        seeded = {StateOf(frmOption->shlTimeS), StateOf(frmOption->shlITS)};
        timeSize = frmOption->lblTimeS->Caption();
        itSize = frmOption->lblITS->Caption();
        timeFace = frmOption->fncbTime->Value();
        // Two steps up take the time line from 20 to 22, and the one step down takes the Internet
        // Time line from 11 to 10, the sizes expected below.
        ClickArrow(frmOption->spbTime, sbUp);
        ClickArrow(frmOption->spbTime, sbUp);
        ClickArrow(frmOption->spbIT, sbDown);
        PickColour(frmOption->sbtTC, RGB(255, 0, 0), true);
        PickColour(frmOption->sbtTHC, RGB(0, 255, 0), true);
        PickColour(frmOption->sbtTSC, RGB(0, 0, 255), true);
        PickColour(frmOption->sbtITC, RGB(1, 1, 1), true);
        PickColour(frmOption->sbtITHC, RGB(2, 2, 2), true);
        PickColour(frmOption->sbtITSC, RGB(3, 3, 3), true);
        // A pick in the face list with the keyboard: the next face down.
        SetFocus(frmOption->fncbIT->Handle());
        // A combo box moves its selection by one on this key and tells its parent before the call
        // returns, so the OK sent further down already finds the new face.
        SendMessageA(frmOption->fncbIT->Handle(), WM_KEYDOWN, VK_DOWN, 0);
        EXPECT_EQ(StateOf(form->shlTime), TimeLine) << "the clock waits for OK";
        Click(frmOption->sbtOK);
    });
    // Fatal because the next lines index the vector, which stays empty if the step never ran.
    ASSERT_EQ(seeded.size(), 2u);
    EXPECT_EQ(seeded[0], TimeLine);
    EXPECT_EQ(seeded[1], ITLine);
    EXPECT_EQ(timeSize, "20");
    EXPECT_EQ(itSize, "11");
    EXPECT_EQ(timeFace, TimeLine.face);

    // Computed from the list instead of being written out, since the faces that follow ITLine's
    // depend on what the machine has installed.
    const std::string nextFace =
        frmOption->fncbIT->Items()->Strings(frmOption->fncbIT->Items()->IndexOf(ITLine.face) + 1);
    const LineState time{TimeLine.face, 22, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    const LineState it{nextFace, 10, RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3)};
    EXPECT_EQ(StateOf(form->shlTime), time);
    EXPECT_EQ(StateOf(form->shlIT), it);
    EXPECT_EQ(form->shlTime->Highlight()->OffsetLeft(), -1) << "offsets are the clock's own";
    EXPECT_EQ(form->shlTime->Shadow()->OffsetLeft(), 1);
    EXPECT_EQ(form->shlTime->Left(), place.x) << "no place copied";
    EXPECT_EQ(form->shlTime->Top(), place.y);

    TCloseAction action = caHide;
    form->FormClose(form, action);
    EXPECT_EQ(Setting("Clock", "FS"), "22");
    EXPECT_EQ(Setting("Clock", "FC"), std::to_string(RGB(255, 0, 0)));
    EXPECT_EQ(Setting("Clock", "HC"), std::to_string(RGB(0, 255, 0)));
    EXPECT_EQ(Setting("Clock", "SC"), std::to_string(RGB(0, 0, 255)));
    EXPECT_EQ(Setting("IT", "FN"), nextFace);
    EXPECT_EQ(Setting("IT", "FS"), "10");
    EXPECT_EQ(Setting("IT", "SC"), std::to_string(RGB(3, 3, 3)));
}

namespace {

// The present moment's local time in a pattern, as the clock and the dialog show it.
std::string NowIn(const std::string& pattern)
{
    // Formats the moment of the call. An empty pattern stands for the user's regional time format,
    // which is how the tests check a clock that has no pattern of its own.
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return TLocaleTimeText::User().TimeLine(pattern, local);
}

// A step that holds the steps after it until the condition holds, or for at most 100 calls.
std::function<bool()> Until(std::function<bool()> condition)
{
    // Each call of Until makes its own counter, kept inside the mutable lambda. A condition that
    // holds at once lets the next step run straight away; one that never holds gives up on the
    // 100th call, so later steps can still close the dialog.
    return [condition = std::move(condition), calls = 0]() mutable {
        return condition() || ++calls >= 100;
    };
}

// Puts the focus in the format box, selects its text and types over it on the real keyboard.
void TypePattern(const std::string& pattern)
{
    // The start 0 and end -1 select the whole text, so the first typed character replaces it. The
    // keys are handled after this function returns, which is why callers wait until the box shows
    // the pattern.
    SetFocus(frmOption->cbFormat->Handle());
    SendMessageW(frmOption->cbFormat->Handle(), CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    TypeText(pattern);
}

} // namespace

TEST_F(OptionTest, ATypedPatternAndTheDecimalsShowInTheRowsAndOnlyOkPutsThemOnTheClock)
{
    // A long pattern without seconds: the line no longer fits the default window.
    const std::string pattern = "yyyy/MM/dd (ddd) H:mm";
    // Matches a whole caption such as @123.45: three digits of the beat, a point and exactly two
    // decimals.
    const std::regex centibeats("@\\d{3}\\.\\d\\d");
    const int width = form->Width();
    // Cancel comes first because its checks need a clock that still has its default pattern,
    // decimals and width. After the OK pass none of these would hold.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "OK" : "Cancel");
        std::string seeded, sample, beat;
        RunStepsWhen({
            [&] {
                seeded = frmOption->cbFormat->Text();
                TypePattern(pattern);
                return true;
            },
            Until([&] { return frmOption->cbFormat->Text() == pattern; }),
            [&] {
                sample = frmOption->lblFormatS->Caption();
                SetFocus(frmOption->cbDecimals->Handle());
                // One item down from the first. Item 1 stands for two decimals, so the index in
                // the list is not the number of decimals: the clock reports 2 below.
                PressKey(VK_DOWN);
                return true;
            },
            Until([&] { return frmOption->cbDecimals->ItemIndex() == 1; }),
            [&] {
                beat = frmOption->lblDecimalsS->Caption();
                Click(confirm ? frmOption->sbtOK : frmOption->sbtCancel);
                return true;
            },
            [&] {
                // Closes the dialog if the click on the button did not, so that the menu item's
                // Click returns and the failure can be reported.
                if (IsWindowVisible(frmOption->Handle()))
                    frmOption->sbtCancelClick(frmOption);
                return true;
            },
        });
        form->pomOption->Click();
        EXPECT_EQ(seeded, Utf8(u8"地域の設定")) << "the clock shows the regional time";
        EXPECT_EQ(sample, NowIn(pattern));
        EXPECT_TRUE(std::regex_match(beat, centibeats)) << beat;
        if (!confirm) {
            EXPECT_EQ(form->TimePattern(), "");
            EXPECT_EQ(form->BeatDecimals(), 0);
            EXPECT_EQ(form->shlTime->Caption(), NowIn(""));
            EXPECT_EQ(form->Width(), width);
            continue;
        }
        EXPECT_EQ(form->TimePattern(), pattern);
        EXPECT_EQ(form->BeatDecimals(), 2);
        EXPECT_EQ(form->shlTime->Caption(), NowIn(pattern));
        EXPECT_TRUE(std::regex_match(form->shlIT->Caption(), centibeats)) << form->shlIT->Caption();
        // The window grew to show the longer line whole.
        EXPECT_GT(form->Width(), width);
        // Growing at all is not enough: the right edge of the line, its left plus its new width,
        // has to lie inside the client area.
        EXPECT_GE(form->ClientWidth(), form->shlTime->Left() + form->shlTime->Width());
        TCloseAction action = caHide;
        form->FormClose(form, action);
        EXPECT_EQ(Setting("Clock", "Format"), pattern);
        EXPECT_EQ(Setting("IT", "Decimals"), "2");
    }
}

TEST_F(OptionTest, ALineTheUserPutPartlyOutOfTheWindowDoesNotWidenIt)
{
    // Leaves ten pixels between the left edge of the line and the right edge of the client area,
    // so the line is cut off before its pattern changes. Such a line must not make the window
    // grow.
    form->shlTime->SetLeft(form->ClientWidth() - 10);
    const int width = form->Width();
    OpenDialog([&] {
        frmOption->cbFormat->SetText("yyyy/MM/dd H:mm");
        Click(frmOption->sbtOK);
    });
    EXPECT_EQ(form->TimePattern(), "yyyy/MM/dd H:mm");
    EXPECT_EQ(form->Width(), width);
}

TEST_F(OptionTest, APatternPickedFromTheFormatListShowsInTheSampleAtOnce)
{
    std::string picked, sample;
    OpenDialog([&] {
        // Starts from item 1 so that one key moves to item 2, whose text is the H:mm expected
        // below.
        frmOption->cbFormat->SetItemIndex(1);
        SetFocus(frmOption->cbFormat->Handle());
        // The next item down, handled before the call returns: the sample is made while the
        // list tells of the pick, before the edit field would show it by itself.
        SendMessageW(frmOption->cbFormat->Handle(), WM_KEYDOWN, VK_DOWN, 0);
        sample = frmOption->lblFormatS->Caption();
        picked = frmOption->cbFormat->Text();
        Click(frmOption->sbtOK);
    });
    EXPECT_EQ(picked, "H:mm");
    EXPECT_EQ(sample, NowIn("H:mm"));
    EXPECT_EQ(form->TimePattern(), "H:mm");
}

TEST_F(OptionTest, APatternThatCannotBeUsedIsNotTakenAndTheRowSaysWhy)
{
    std::string reason;
    bool openAfterOk = false;
    RunStepsWhen({
        [&] {
            TypePattern("H:mm x");
            return true;
        },
        Until([&] { return frmOption->cbFormat->Text() == "H:mm x"; }),
        [&] {
            reason = frmOption->lblFormatS->Caption();
            Click(frmOption->sbtOK);
            // Click has been handled when it returns, so this shows what OK did with the pattern.
            // The dialog then still has to be closed with Cancel, or the menu item's Click would
            // not return.
            openAfterOk = IsWindowVisible(frmOption->Handle());
            Click(frmOption->sbtCancel);
            return true;
        },
    });
    form->pomOption->Click();
    // Searches for the reason inside the text instead of comparing it whole, so the row may say
    // more around it.
    EXPECT_NE(reason.find(Utf8(u8"「x」は書式の文字ではありません")), std::string::npos) << reason;
    EXPECT_TRUE(openAfterOk) << "OK does not close over a pattern that cannot be used";
    EXPECT_EQ(form->TimePattern(), "");
    EXPECT_EQ(form->shlTime->Caption(), NowIn(""));
}

namespace {

// The hour of now in a zone (the local one for none), as the pattern "H" shows it.
std::string HourIn(const std::optional<TTimeZone>& zone)
{
    SYSTEMTIME universal{}, local{};
    // Both times are read together because LocalTimeIn works from the universal one and puts the
    // zone's time into local. Without a zone, local stays the machine's own time. The hour has no
    // leading zero, 9 and not 09, just as the pattern H writes it.
    GetSystemTime(&universal);
    GetLocalTime(&local);
    if (zone)
        LocalTimeIn(*zone, universal, local);
    return std::to_string(local.wHour);
}

} // namespace

TEST_F(OptionTest, AZonePickedInTheRowShowsItsTimeOnTheTimeLineButNotOnTheInternetTimeLine)
{
    const char* const key = "GMT Standard Time";
    // The key is the name the system files the zone under, while the list shows its Display text.
    // The test therefore looks the row up by Display but expects the key on the clock and in the
    // settings file.
    const std::optional<TTimeZone> london = FindTimeZone(key);
    ASSERT_TRUE(london.has_value());
    // With the hour as the whole line, the sample and the clock can be compared with HourIn, and
    // the result stays the same until the hour changes.
    form->SetTimePattern("H");
    int index = -1;
    std::string sample;
    RunStepsWhen({
        [&] {
            // Each press moves one row down, so as many presses as the index lead from the first
            // row to the zone. That relies on the first row being selected, as it is for a clock
            // without a zone. If the zone were not listed, the index check after the dialog would
            // fail.
            index = frmOption->cbZone->Items()->IndexOf(london->Display);
            SetFocus(frmOption->cbZone->Handle());
            for (int i = 0; i < index; ++i)
                PressKey(VK_DOWN);
            return true;
        },
        Until([&] { return frmOption->cbZone->ItemIndex() == index; }),
        [&] {
            sample = frmOption->lblFormatS->Caption();
            Click(frmOption->sbtOK);
            return true;
        },
    });
    form->pomOption->Click();
    EXPECT_GT(index, 0);
    EXPECT_EQ(sample, HourIn(london));
    EXPECT_EQ(form->TimeZoneKey(), key);
    EXPECT_TRUE(form->TimeZoneFound());
    EXPECT_EQ(form->shlTime->Caption(), HourIn(london));
    SYSTEMTIME universal{};
    GetSystemTime(&universal);
    // The beat is computed from universal time, so the expected line needs no zone. With 0
    // decimals it changes once a beat, which is 86.4 seconds.
    EXPECT_EQ(form->shlIT->Caption(), InternetTimeLine(universal, 0));
    TCloseAction action = caHide;
    form->FormClose(form, action);
    EXPECT_EQ(Setting("Clock", "TimeZone"), key);
}

TEST_F(OptionTest, AZoneTheSystemNoLongerHasShowsLocalTimeAndKeepsItsName)
{
    const char* const key = "Atlantis Standard Time";
    form->SetTimeZone(key);
    form->SetTimePattern("H");
    // Runs the timer's handler at once, so that the caption reflects the new zone and pattern
    // without waiting for the next tick.
    form->Timer1Timer(form);
    EXPECT_FALSE(form->TimeZoneFound());
    EXPECT_EQ(form->shlTime->Caption(), HourIn(std::nullopt));
    std::string said, listed;
    OpenDialog([&] {
        said = frmOption->lblFormatS->Caption();
        // A zone the system lacks has no Display text to show, so the selected row carries the key
        // itself. That row is also what lets OK hand the same name back.
        listed = frmOption->cbZone->Items()->Strings(frmOption->cbZone->ItemIndex());
        Click(frmOption->sbtOK);
    });
    EXPECT_NE(said.find(key), std::string::npos) << said;
    EXPECT_NE(said.find(Utf8(u8"ありません")), std::string::npos) << said;
    EXPECT_EQ(listed, key);
    EXPECT_EQ(form->TimeZoneKey(), key) << "OK keeps the name";
    EXPECT_EQ(form->shlTime->Caption(), HourIn(std::nullopt));
}

TEST_F(OptionTest, TheDialogGivesBackTheEditedStylesOnOkAndNothingOnCancelAndLeavesTheClockAlone)
{
    // Built from the clock's two lines, with the remaining texts empty and the number zero, so any
    // difference in the result comes from the clicks in the step.
    const TClockStyles given{TLineStyle::Of(form->shlTime), TLineStyle::Of(form->shlIT), "", 0, ""};
    RunSteps({[] {
        ClickArrow(frmOption->spbTime, sbUp);
        Click(frmOption->sbtOK);
    }});
    // Called directly and not through the clock's menu item, so nothing takes the result and
    // applies it. That is what lets the test check that the dialog itself leaves the clock's lines
    // alone.
    const std::optional<TClockStyles> ok = frmOption->Execute(given);
    RunSteps({[] {
        ClickArrow(frmOption->spbIT, sbUp);
        Click(frmOption->sbtCancel);
    }});
    const std::optional<TClockStyles> cancelled = frmOption->Execute(given);

    TClockStyles edited = given;
    edited.Time.Size += 1;
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(*ok, edited);
    EXPECT_FALSE(cancelled.has_value());
    EXPECT_EQ(StateOf(form->shlTime), TimeLine) << "applying is the caller's";
    EXPECT_EQ(StateOf(form->shlIT), ITLine);
}

TEST_F(OptionTest, CancelButtonEscapeAndCloseBoxApplyNothingAndTheNextShowingSeedsAgain)
{
    // The first way is handled inside the step, since Click sends its messages. The other two are
    // posted and take effect when the step has returned to the dialog's message loop.
    const std::vector<std::function<void(HWND)>> cancels = {
        [](HWND) { Click(frmOption->sbtCancel); },
        [](HWND window) { PostKey(window, VK_ESCAPE); },
        [](HWND window) { PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0); },
    };
    for (size_t i = 0; i < cancels.size(); ++i) {
        SCOPED_TRACE(i);
        LineState seededAgain{};
        OpenDialog([&] {
            // Read before the edits of this pass. From the second pass on, it shows whether
            // opening replaced the edits that the previous pass cancelled.
            seededAgain = StateOf(frmOption->shlTimeS);
            ClickArrow(frmOption->spbTime, sbDown);
            SetFocus(frmOption->fncbTime->Handle());
            SendMessageA(frmOption->fncbTime->Handle(), WM_KEYDOWN, VK_DOWN, 0);
            PickColour(frmOption->sbtTHC, RGB(9, 9, 9), true);
            EXPECT_NE(StateOf(frmOption->shlTimeS), TimeLine) << "edited";
            cancels[i](frmOption->Handle());
        });
        EXPECT_EQ(seededAgain, TimeLine) << "not the edits cancelled before";
        EXPECT_EQ(StateOf(form->shlTime), TimeLine);
        EXPECT_EQ(StateOf(form->shlIT), ITLine);
        // Cancelling does not restore the previews; they are set again at the next opening. The
        // size label likewise still shows 19, one step down from 20.
        EXPECT_NE(StateOf(frmOption->shlTimeS), TimeLine) << "the previews keep the edits";
        EXPECT_EQ(frmOption->lblTimeS->Caption(), "19");
    }
}

TEST_F(OptionTest, EnterActsAsOkAndOkRewritesAnUneditedLineUnchanged)
{
    OpenDialog([&] {
        ClickArrow(frmOption->spbTime, sbUp);
        // Changed behind the dialog's back: OK puts the seeded line back.
        SetLine(form->shlIT, TimeLine);
        PostKey(frmOption->Handle(), VK_RETURN);
    });
    LineState time = TimeLine;
    time.size = 21;
    EXPECT_EQ(StateOf(form->shlTime), time);
    EXPECT_EQ(StateOf(form->shlIT), ITLine);
}

TEST_F(OptionTest, AFacePickedInEitherListShowsInItsPreviewAndOkPutsItOnItsClockLine)
{
    // Pointers to members let the same body run for both lines. The other preview and the other
    // clock line are there to show that a pick in one list does not reach the line beside it.
    struct Line {
        const char* name;
        TFontNameComboBox* TfrmOption::*list;
        TShadowLabel* TfrmOption::*preview;
        TShadowLabel* TfrmOption::*otherPreview;
        TShadowLabel* TfrmMain::*clock;
        TShadowLabel* TfrmMain::*otherClock;
    };
    const Line lines[] = {
        {"time", &TfrmOption::fncbTime, &TfrmOption::shlTimeS, &TfrmOption::shlITS,
         &TfrmMain::shlTime, &TfrmMain::shlIT},
        {"Internet Time", &TfrmOption::fncbIT, &TfrmOption::shlITS, &TfrmOption::shlTimeS,
         &TfrmMain::shlIT, &TfrmMain::shlTime},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.name);
        SetLine(form->shlTime, TimeLine);
        SetLine(form->shlIT, ITLine);
        const std::string seededFace = StateOf(form->*line.clock).face;
        // Taken before the dialog opens, because OK writes both lines, and the line that was not
        // edited has to come back the same.
        const LineState other = StateOf(form->*line.otherClock);
        std::string picked, shown, otherShown;
        OpenDialog([&] {
            HWND list = (frmOption->*line.list)->Handle();
            SetFocus(list);
            SendMessageA(list, WM_KEYDOWN, VK_DOWN, 0);
            picked = (frmOption->*line.list)->Value();
            shown = (frmOption->*line.preview)->Font()->Name();
            otherShown = (frmOption->*line.otherPreview)->Font()->Name();
            Click(frmOption->sbtOK);
        });
        EXPECT_NE(picked, seededFace) << "the list moved to the next face";
        EXPECT_EQ(shown, picked);
        EXPECT_EQ(otherShown, other.face);
        EXPECT_EQ((form->*line.clock)->Font()->Name(), picked);
        EXPECT_EQ(StateOf(form->*line.otherClock), other);
    }
}

TEST_F(OptionTest, SizeStepsHoldTheRangeAndMoveASizeFromTheFileTowardIt)
{
    // The size both lines start with, then the time line's size after one step down and the
    // Internet Time line's after one step up.
    struct Case {
        int size, afterDown, afterUp;
    };
    // The steps hold at 8 and 72. A size from outside moves one step at a time toward that range
    // and never further away: 5 stays 5 on down and becomes 6 on up, while 100 becomes 99 on down
    // and stays 100 on up.
    const Case cases[] = {{8, 8, 9}, {72, 71, 72}, {5, 5, 6},      {100, 99, 100},
                          {0, 0, 1}, {-5, -5, -4}, {500, 499, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ReopenClockWithSizes(c.size);
        // The clock takes the size from the file as it is, even 0 or a negative one. The rest of
        // the case means nothing if this does not hold, so it ends the test.
        ASSERT_EQ(form->shlTime->Font()->Size(), c.size);
        std::string shown, down, up;
        OpenDialog([&] {
            shown = frmOption->lblTimeS->Caption();
            ClickArrow(frmOption->spbTime, sbDown);
            down = frmOption->lblTimeS->Caption();
            EXPECT_EQ(frmOption->shlTimeS->Font()->Size(), c.afterDown);
            ClickArrow(frmOption->spbIT, sbUp);
            up = frmOption->lblITS->Caption();
            EXPECT_EQ(frmOption->shlITS->Font()->Size(), c.afterUp);
            EXPECT_EQ(form->shlTime->Font()->Size(), c.size) << "the clock waits for OK";
            PostKey(frmOption->Handle(), VK_ESCAPE);
        });
        EXPECT_EQ(shown, std::to_string(c.size));
        // A label that did not move keeps the seeded text.
        EXPECT_EQ(down, std::to_string(c.afterDown));
        EXPECT_EQ(up, std::to_string(c.afterUp));
        EXPECT_EQ(form->shlTime->Font()->Size(), c.size);
        EXPECT_EQ(form->shlIT->Font()->Size(), c.size);
    }
}

TEST_F(OptionTest, ColourDialogCancelKeepsTheColourAndItsCustomColoursLastAcrossButtons)
{
    std::vector<std::string> errors;
    // Collects the messages of errors raised while the dialog runs. The handler refers to a local
    // vector, so it has to be removed before the test ends.
    Application->OnException = [&](TObject*, const std::string& message) {
        errors.push_back(message);
    };
    TColor afterCancel = 0, afterFailure = 0;
    OpenDialog([&] {
        PickColour(frmOption->sbtTSC, RGB(77, 88, 99), false);
        afterCancel = frmOption->shlTimeS->Shadow()->Color();
        PickColour(frmOption->sbtITC, RGB(11, 22, 33), true, true);
        TColorDialog::SetChooseColor(ChooseColorThatCannotShow);
        // A plain click and not PickColour, because no colour dialog will appear for a driver to
        // work on. The failed call simply returns.
        Click(frmOption->sbtITHC);
        afterFailure = frmOption->shlITS->Highlight()->Color();
        TColorDialog::SetChooseColor(nullptr);
        Click(frmOption->sbtOK);
    });
    Application->OnException = nullptr;
    EXPECT_EQ(afterCancel, TimeLine.shadow);
    EXPECT_EQ(afterFailure, ITLine.highlight) << "a dialog that cannot show changes nothing";
    // Exactly one message: the failure is reported, while the cancelled dialog earlier in the same
    // step is not an error.
    EXPECT_EQ(errors.size(), 1u) << "and is reported";
    // The colour added through the sbtITC button is still in the first custom slot after the
    // failed attempt from another button and after the options dialog has closed.
    EXPECT_EQ(frmOption->ColorDialog->CustomColors()[0], RGB(11, 22, 33));
    EXPECT_EQ(form->shlIT->Font()->Color(), static_cast<TColor>(RGB(11, 22, 33)));
    EXPECT_EQ(form->shlTime->Shadow()->Color(), TimeLine.shadow);
}

// A face that the list lacks (not installed, removed since, edited into the file) is shown at the
// top of the list as the line's own: opening the dialog and pressing OK changes nothing, while a
// face picked from the list still replaces it.
TEST_F(OptionTest, AnUntouchedOkLeavesBothLinesAndTheSettingsFileAsTheyWere)
{
    // Points at the live list and is no copy, so later reads through it see the list as it then
    // is. The count is taken before the dialog is first opened and is the measure for the checks
    // below.
    const TStrings* listed = frmOption->fncbTime->Items();
    const int catalogue = listed->Count();
    ASSERT_GT(catalogue, 2);
    const std::string installed = listed->Strings(catalogue - 1);
    const std::string missing = "No Such Face QIM";
    // Windows puts an @ before a face name for the variant with glyphs turned for vertical
    // writing. It is a different name from the plain face and has to be kept with its @.
    const std::string vertical = Utf8(u8"@ＭＳ ゴシック");
    const std::string japanese = Utf8(u8"ＭＳ Ｐゴシック");
    ASSERT_GE(listed->IndexOf(japanese), 0);
    struct Case {
        std::string time, it;
    };
    // Successive cases move a line between faces the list has and faces it lacks, so an entry
    // added for one opening would be noticed later. The last case uses listed faces for both
    // lines, which is why both counts must then be back at the catalogue's size.
    const Case cases[] = {{installed, missing},
                          {missing, japanese},
                          {vertical, installed},
                          {japanese, vertical},
                          {installed, japanese}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time + " / " + c.it);
        form->shlTime->Font()->SetName(c.time);
        form->shlIT->Font()->SetName(c.it);
        const LineState time = StateOf(form->shlTime), it = StateOf(form->shlIT);
        std::string timeShown, itShown;
        OpenDialog([&] {
            timeShown = frmOption->fncbTime->Value();
            itShown = frmOption->fncbIT->Value();
            Click(frmOption->sbtOK);
        });
        EXPECT_EQ(timeShown, c.time);
        EXPECT_EQ(itShown, c.it);
        EXPECT_EQ(StateOf(form->shlTime), time);
        EXPECT_EQ(StateOf(form->shlIT), it);
    }
    EXPECT_EQ(frmOption->fncbTime->Items()->Count(), catalogue) << "no face left from before";
    EXPECT_EQ(frmOption->fncbIT->Items()->Count(), catalogue);
    // Read while the list holds nothing but the catalogue. The next opening puts the missing face
    // on top, and Strings(0) may then give that face instead.
    const std::string first = listed->Strings(0);

    // The settings file, written at closing, keeps the faces the list lacks.
    form->shlTime->Font()->SetName(missing);
    form->shlIT->Font()->SetName(vertical);
    OpenDialog([&] { Click(frmOption->sbtOK); });
    TCloseAction action = caHide;
    form->FormClose(form, action);
    EXPECT_EQ(Setting("Clock", "FN"), missing);
    EXPECT_EQ(TIniFile(SettingsPath()).ReadText("IT", "FN", ""), vertical);

    // A face picked from the list replaces the one it lacks.
    std::string picked;
    OpenDialog([&] {
        SetFocus(frmOption->fncbIT->Handle());
        // The face the list lacks is selected at the top, so one step down reaches the first face
        // of the catalogue.
        SendMessageA(frmOption->fncbIT->Handle(), WM_KEYDOWN, VK_DOWN, 0);
        picked = frmOption->fncbIT->Value();
        Click(frmOption->sbtOK);
    });
    EXPECT_EQ(picked, first);
    EXPECT_EQ(form->shlIT->Font()->Name(), first);
    EXPECT_EQ(form->shlTime->Font()->Name(), missing);
}

TEST_F(OptionTest, TheTrayIconOpensNoMenuWhileTheDialogIsOpen)
{
    int menus = 0;
    CountMenus(menus);
    // Starts as true, so the expectation after the dialog fails if the step never ran.
    bool autoPopup = true;
    OpenDialog([&] {
        autoPopup = form->TrayIcon1->AutoPopup();
        SendToIcon(WM_RBUTTONDOWN);
        Click(frmOption->sbtCancel);
    });
    EXPECT_FALSE(autoPopup);
    EXPECT_EQ(menus, 0);
    // The icon's menu is switched off for the time the dialog is open and not for good; the second
    // right click, now outside the dialog, confirms it with a counted menu.
    EXPECT_TRUE(form->TrayIcon1->AutoPopup());
    SendToIcon(WM_RBUTTONDOWN);
    EXPECT_EQ(menus, 1) << "the menu opens again after the dialog";
}

TEST_F(OptionTest, ScreenshotOfTheOpenDialog)
{
    const std::string path = ScreenshotFolder() + "\\option.bmp";
    // Removes the picture of an earlier run, so that finding the file afterwards proves that this
    // run wrote it.
    DeleteFileW(Wide(path).c_str());
    // A colour that the screenshot shows plainly, and a preview bigger than its panel.
    form->shlTime->Font()->SetColor(RGB(255, 0, 0));
    form->shlIT->Font()->SetSize(60);
    int red = 0;
    // The empty step takes the first turn, so the picture is taken one turn later and not in the
    // very first one after the dialog opens.
    RunSteps({[] {},
              [&] {
                  // Counts the pixels of exactly this red. The time preview is the part that was
                  // given it, so finding any shows that the seeded colour was really painted.
                  red = SaveScreenshot(frmOption->Handle(), "option")->Count(RGB(255, 0, 0));
                  PostKey(frmOption->Handle(), VK_ESCAPE);
              }});
    form->pomOption->Click();
    EXPECT_TRUE(FileExists(path)) << path;
    EXPECT_GT(red, 0) << "the time preview in the clock's colour";
}
