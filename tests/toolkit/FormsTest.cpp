// Forms: modal showing and closing.
#include "support/QimTest.h"
#include "toolkit/Forms.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class ModalFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        owner = new TForm(Application);
        owner->SetBorderStyle(bsNone);
        owner->Show();
        dialog = new TForm(Application);
        dialog->SetBorderStyle(bsDialog);
    }
    void TearDown() override
    {
        delete dialog;
        delete owner;
    }
    // Runs `step` on the GUI thread once the modal loop is running.
    void Later(std::function<void()> step)
    {
        pending = std::move(step);
        SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            pending();
        });
    }

    TForm* owner = nullptr;
    TForm* dialog = nullptr;
    static inline std::function<void()> pending;
};

} // namespace

TEST_F(ModalFormTest, DisablesTheOtherWindowsUntilTheResultIsSet)
{
    bool ownerEnabledDuring = true;
    bool dialogVisibleDuring = false;
    Later([&] {
        ownerEnabledDuring = IsWindowEnabled(owner->Handle()) != FALSE;
        dialogVisibleDuring = IsWindowVisible(dialog->Handle()) != FALSE;
        dialog->SetModalResult(mrOk);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_FALSE(ownerEnabledDuring);
    EXPECT_TRUE(dialogVisibleDuring);
    EXPECT_TRUE(IsWindowEnabled(owner->Handle()));
    EXPECT_FALSE(IsWindowVisible(dialog->Handle()));
    EXPECT_FALSE(dialog->Visible());
}

TEST_F(ModalFormTest, ClosingAModalFormCancelsIt)
{
    int closes = 0;
    dialog->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    Later([&] { PostMessageA(dialog->Handle(), WM_CLOSE, 0, 0); });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(closes, 0) << "a modal form's close only sets the result";
    EXPECT_TRUE(IsWindowEnabled(owner->Handle()));
}

TEST_F(ModalFormTest, AVisibleFormCannotBeMadeModal)
{
    dialog->Show();
    EXPECT_THROW(dialog->ShowModal(), EInvalidOperation);
    EXPECT_TRUE(IsWindowEnabled(owner->Handle()));
}

TEST_F(ModalFormTest, ClosingAFormThatIsNotTheMainFormHidesIt)
{
    TCloseAction seen = caNone;
    owner->OnClose = [&](TObject*, TCloseAction& action) { seen = action; };
    owner->Close();
    EXPECT_EQ(seen, caHide);
    EXPECT_FALSE(IsWindowVisible(owner->Handle()));
    owner->OnClose = [](TObject*, TCloseAction& action) { action = caNone; };
    owner->Show();
    owner->Close();
    EXPECT_TRUE(IsWindowVisible(owner->Handle())) << "caNone keeps the form open";
}
