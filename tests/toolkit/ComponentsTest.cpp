// Ownership, free notification and the loading state of components.
#include "support/QimTest.h"
#include "toolkit/Classes.h"
#include "toolkit/Forms.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how components own, notify and load one another, using recorders that write their
// destruction, loading and removal notices into one shared journal. A test that compares the
// journal clears it first, builds its components, triggers one event and then expects the exact
// sequence of entries, so the order counts as much as the content. A small form built in code
// drives the loading state from the start of its layout to its creation handler. Two further tests
// cover a failed assignment between unrelated objects and an exception caught on its way out of a
// callback.
std::vector<std::string> journal;

class Recorder : public TComponent {
public:
    Recorder(TComponent* owner, std::string name) : TComponent(owner) { SetName(std::move(name)); }
    ~Recorder() override
    {
        // Owned components have to go inside this call: the entry below is written before the base
        // destructor runs, yet the ownership test expects "destroy b1" ahead of "destroy b".
        BeforeDestruction();
        journal.push_back("destroy " + Name());
    }
    void Loaded() override
    {
        TComponent::Loaded();
        journal.push_back("loaded " + Name());
    }
    TComponent* watched = nullptr;

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        // Notices about other components also arrive here, so the pointer is compared before it is
        // dropped and an entry is written.
        if (operation == opRemove && component == watched) {
            watched = nullptr;
            journal.push_back(Name() + " heard of " + component->Name());
        }
    }
};

class LayoutForm : public TForm {
public:
    explicit LayoutForm(TComponent* owner) : TForm(owner)
    {
        // The children must be created between BeginLayout and EndLayout, or they would not be in
        // the loading state that is sampled below.
        BeginLayout();
        first = new Recorder(this, "first");
        second = new Recorder(this, "second");
        loadingDuringLayout = first->IsLoading() && second->IsLoading();
        // The handler has to be in place before EndLayout, which loads the children and then runs
        // it within this constructor.
        OnCreate = [this](TObject*) {
            journal.push_back("create");
            loadedBeforeCreate = !first->IsLoading() && !second->IsLoading();
        };
        EndLayout();
    }
    Recorder* first;
    Recorder* second;
    bool loadingDuringLayout = false;
    bool loadedBeforeCreate = false;
};

} // namespace

TEST(Components, OwnerDestroysOwnedComponentsLastCreatedFirst)
{
    journal.clear();
    auto* owner = new Recorder(nullptr, "owner");
    new Recorder(owner, "a");
    auto* b = new Recorder(owner, "b");
    new Recorder(b, "b1");
    new Recorder(owner, "c");
    delete owner;
    EXPECT_EQ(journal, (std::vector<std::string>{"destroy c", "destroy b1", "destroy b",
                                                 "destroy a", "destroy owner"}));
}

TEST(Components, FreeNotificationClearsReferencesBothWaysAndOnlyOnce)
{
    journal.clear();
    auto* watcher = new Recorder(nullptr, "watcher");
    auto* target = new Recorder(nullptr, "target");
    watcher->watched = target;
    target->watched = watcher;
    watcher->FreeNotification(target);
    // A second notice would show up as a second "heard of" entry in the journal.
    watcher->FreeNotification(target); // registering twice must not notify twice
    delete target;
    EXPECT_EQ(watcher->watched, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"watcher heard of target", "destroy target"}));

    // The registration went with the target: destroying the watcher notifies nobody.
    journal.clear();
    delete watcher;
    EXPECT_EQ(journal, (std::vector<std::string>{"destroy watcher"}));
}

TEST(Components, SiblingsHearOfEachOthersRemovalThroughTheirOwner)
{
    journal.clear();
    auto* owner = new Recorder(nullptr, "owner");
    auto* menu = new Recorder(owner, "menu");
    auto* icon = new Recorder(owner, "icon");
    // No FreeNotification call is made here; the shared owner alone has to pass the news on.
    icon->watched = menu;
    delete menu;
    EXPECT_EQ(icon->watched, nullptr);
    delete owner;
}

TEST(Components, LayoutLoadsComponentsInCreationOrderThenRunsOnCreate)
{
    EnsureApplication();
    journal.clear();
    auto* form = new LayoutForm(Application);
    EXPECT_TRUE(form->loadingDuringLayout);
    EXPECT_TRUE(form->loadedBeforeCreate);
    EXPECT_FALSE(form->IsLoading());
    // The comparison comes before the delete, which would add "destroy" entries for both children.
    EXPECT_EQ(journal, (std::vector<std::string>{"loaded first", "loaded second", "create"}));
    delete form;
}

TEST(Components, AssigningAnUnrelatedObjectRaisesTheAssignmentError)
{
    TFont font;
    TBrush brush;
    try {
        font.Assign(&brush);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TBrush to a TFont");
    }
}

TEST(Components, GuardedHandsAnEscapingExceptionToTheApplication)
{
    EnsureApplication();
    std::string reported;
    Application->OnException = [&](TObject*, const std::string& message) { reported = message; };
    // The 7 is the value Guarded returns in place of the one the throwing callback never produces.
    const int result = Guarded(7, []() -> int { throw Exception("boom"); });
    Application->OnException = nullptr;
    EXPECT_EQ(result, 7);
    EXPECT_EQ(reported, "boom");
}
