// Properties of the shadow label and its two copies: defaults, repaint rules, assignment.
#include "controls/ShadoLbl.h"
#include "support/QimTest.h"
#include "toolkit/Forms.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Counts repaint requests by overriding Invalidate, the call the label makes when its look
// changes. The count rises per request, not per actual painting.
class CountingLabel : public TShadowLabel {
public:
    using TShadowLabel::TShadowLabel;
    // Still forwards to the base, so the label under test behaves as it would without the counter.
    void Invalidate() override
    {
        ++invalidations;
        TShadowLabel::Invalidate();
    }
    int invalidations = 0;
};

// The label has no owner, so TearDown must delete it. EnsureApplication runs before the label is
// created.
class ShadowLabelTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        label = new CountingLabel(nullptr);
    }
    void TearDown() override { delete label; }
    // How many repaints a change asks for.
    int RepaintsOf(const std::function<void()>& change)
    {
        // Zeroed right before the change, so repaints caused by earlier set-up in the same test
        // are not counted.
        label->invalidations = 0;
        change();
        return label->invalidations;
    }
    CountingLabel* label = nullptr;
};

} // namespace

TEST_F(ShadowLabelTest, StartsWithTheDocumentedValues)
{
    EXPECT_TRUE(label->Highlight()->Visible());
    EXPECT_EQ(label->Highlight()->Color(), clWhite);
    EXPECT_EQ(label->Highlight()->OffsetLeft(), -1);
    EXPECT_EQ(label->Highlight()->OffsetTop(), -1);
    EXPECT_TRUE(label->Shadow()->Visible());
    EXPECT_EQ(label->Shadow()->Color(), clSilver);
    EXPECT_EQ(label->Shadow()->OffsetLeft(), 1);
    EXPECT_EQ(label->Shadow()->OffsetTop(), 1);
    EXPECT_EQ(label->GradationColor(), clBlue);
    EXPECT_EQ(label->TextGradationColor(), clMaroon);
    EXPECT_EQ(label->TextMidColor(), clNavy);
    EXPECT_TRUE(label->Flickerless);
    EXPECT_EQ(label->Ellipsis(), elNone);
    EXPECT_FALSE(label->Gradation());
    EXPECT_FALSE(label->GradateVert());
    EXPECT_EQ(label->TextGradation(), tgNone);
    // The base label's values the painting relies on.
    EXPECT_FALSE(label->Transparent());
    EXPECT_TRUE(label->AutoSize());
    EXPECT_TRUE(label->ShowAccelChar());
    EXPECT_EQ(label->Alignment(), taLeftJustify);
    EXPECT_EQ(label->Layout(), tlTop);
}

TEST_F(ShadowLabelTest, SettingTheValueItHoldsRepaintsNothing)
{
    // These five calls pass the defaults that StartsWithTheDocumentedValues pins. If a default
    // changes, its line here has to change too, or it turns into a real change and counts 1.
    EXPECT_EQ(RepaintsOf([&] { label->Shadow()->SetColor(clSilver); }), 0);
    EXPECT_EQ(RepaintsOf([&] { label->Highlight()->SetOffsetLeft(-1); }), 0);
    EXPECT_EQ(RepaintsOf([&] { label->SetGradationColor(clBlue); }), 0);
    EXPECT_EQ(RepaintsOf([&] { label->SetEllipsis(elNone); }), 0);
    EXPECT_EQ(RepaintsOf([&] { label->SetGradation(false); }), 0);

    EXPECT_EQ(RepaintsOf([&] { label->Shadow()->SetColor(clGray); }), 1);
    EXPECT_EQ(RepaintsOf([&] { label->Highlight()->SetVisible(false); }), 1);
    EXPECT_EQ(RepaintsOf([&] { label->SetEllipsis(elPath); }), 1);
    // Asks for a repaint although Gradation is still off, unlike the text gradation colours, whose
    // repaint depends on the mode.
    EXPECT_EQ(RepaintsOf([&] { label->SetGradateVert(true); }), 1);
    EXPECT_EQ(RepaintsOf([&] { label->SetTextGradation(tg2Colors); }), 1);
}

TEST_F(ShadowLabelTest, GradationColoursRepaintOnlyUnderTheModesThatShowThem)
{
    struct Case {
        TTextGradation mode;
        int endColourRepaints;
        int midColourRepaints;
    };
    // Without text gradation neither colour repaints, with two colours only the end colour does,
    // and with three both do.
    for (const Case c : {Case{tgNone, 0, 0}, Case{tg2Colors, 1, 0}, Case{tg3Colors, 1, 1}}) {
        // Called outside RepaintsOf, because changing the mode asks for a repaint of its own.
        label->SetTextGradation(c.mode);
        // Flipping the lowest bit gives a colour that differs from the one held, so a count of 0
        // comes from the mode and not from the equal-value rule.
        EXPECT_EQ(
            RepaintsOf([&] { label->SetTextGradationColor(label->TextGradationColor() ^ 1); }),
            c.endColourRepaints)
            << "mode " << int(c.mode);
        EXPECT_EQ(RepaintsOf([&] { label->SetTextMidColor(label->TextMidColor() ^ 1); }),
                  c.midColourRepaints)
            << "mode " << int(c.mode);
    }
    // Stored even when no repaint was asked for.
    label->SetTextGradation(tgNone);
    label->SetTextGradationColor(clRed);
    EXPECT_EQ(label->TextGradationColor(), clRed);
    EXPECT_EQ(RepaintsOf([&] { label->Flickerless = false; }), 0);
}

TEST_F(ShadowLabelTest, AssignCopiesFourValuesAndReportsOneChange)
{
    TShadow source;
    source.SetVisible(false);
    source.SetColor(clRed);
    source.SetOffsetLeft(3);
    source.SetOffsetTop(-4);
    int sourceChanges = 0;
    // Attached after the four setters, so the counter sees only what Assign does to the source.
    source.OnChange = [&](TObject*) { ++sourceChanges; };

    TShadow target;
    int changes = 0;
    TObject* sender = nullptr;
    target.OnChange = [&](TObject* s) {
        ++changes;
        sender = s;
    };
    target.Assign(&source);
    EXPECT_FALSE(target.Visible());
    EXPECT_EQ(target.Color(), clRed);
    EXPECT_EQ(target.OffsetLeft(), 3);
    EXPECT_EQ(target.OffsetTop(), -4);
    // Four values changed but one notification arrived, so Assign does not report once per value.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sender, &target);
    EXPECT_EQ(sourceChanges, 0);
    // OnChange itself is not copied.
    source.SetColor(clLime);
    // The source has just changed again, and the target's handler stays quiet: after Assign the
    // two objects are not linked.
    EXPECT_EQ(changes, 1);
}

TEST_F(ShadowLabelTest, AssigningALabelsCopyKeepsEachLabelsOwnObject)
{
    CountingLabel other(nullptr);
    other.Highlight()->SetColor(clRed);
    other.Highlight()->SetOffsetTop(5);
    // Kept to show that the setter copies values into the label's existing object rather than
    // taking over the pointer it is given.
    TShadow* own = label->Highlight();
    // Assign fires OnChange once (one repaint), then the setter repaints once more.
    EXPECT_EQ(RepaintsOf([&] { label->SetHighlight(other.Highlight()); }), 2);
    EXPECT_EQ(label->Highlight(), own);
    EXPECT_NE(label->Highlight(), other.Highlight());
    EXPECT_EQ(label->Highlight()->Color(), clRed);
    EXPECT_EQ(label->Highlight()->OffsetTop(), 5);
    // A null argument asks for no repaint at all, against the two of a real assignment.
    EXPECT_EQ(RepaintsOf([&] { label->SetShadow(nullptr); }), 0);
}

TEST_F(ShadowLabelTest, AssigningANonShadowFailsAndLeavesTheTargetUnchanged)
{
    TShadow target;
    target.SetColor(clRed);
    int changes = 0;
    target.OnChange = [&](TObject*) { ++changes; };
    // Stands for any object that is not a TShadow; the type is refused before a value or the
    // change counter is touched.
    TFont font;
    EXPECT_THROW(target.Assign(&font), EConvertError);
    EXPECT_EQ(target.Color(), clRed);
    EXPECT_TRUE(target.Visible());
    EXPECT_EQ(changes, 0);
}
