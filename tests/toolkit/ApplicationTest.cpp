// The application object and form creation: where errors raised while things are made end up.
#include "support/QimTest.h"
#include "toolkit/Forms.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Collects what reaches the application's error handler for the length of a test.
class HandledErrors {
public:
    HandledErrors()
    {
        EnsureApplication();
        Application->OnException = [this](TObject*, const std::string& message) {
            messages.push_back(message);
        };
    }
    ~HandledErrors() { Application->OnException = nullptr; }
    std::vector<std::string> messages;
};

class FailingCreateForm : public TForm {
public:
    explicit FailingCreateForm(TComponent* AOwner) : TForm(AOwner)
    {
        BeginLayout();
        SetCaption("made");
        OnCreate = [](TObject*) { throw Exception("no tray"); };
        EndLayout();
    }
};

} // namespace

TEST(FormCreation, AnErrorInOnCreateGoesToTheErrorHandlerAndTheFormLives)
{
    HandledErrors errors;
    FailingCreateForm* form = nullptr;
    ASSERT_NO_THROW(form = new FailingCreateForm(Application));
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0], "no tray");
    EXPECT_EQ(form->Caption(), "made");
    EXPECT_FALSE(form->IsLoading());
    EXPECT_NE(form->Handle(), nullptr);
    delete form;
}
