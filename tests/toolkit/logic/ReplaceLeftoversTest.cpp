#include "toolkit/logic/ReplaceLeftovers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

TEST(ReplaceLeftovers, NamesTheNewFileAndTheBackupOfAReplaceAndNothingElse)
{
    struct Case {
        const char* after;
        bool leftover;
        std::uint32_t process;
        bool backup;
    };
    const Case cases[] = {
        {".1234.0.new", true, 1234, false},
        {".1234.17.new.old", true, 1234, true},
        {".4294967295.99.NEW.OLD", true, 4294967295u, true},
        {".4294967296.0.new", false, 0, false},
        {".1234.new", false, 0, false},
        {".1234.0.new.bak", false, 0, false},
        {".1234.0.newer", false, 0, false},
        {".12a4.0.new", false, 0, false},
        {"..0.new", false, 0, false},
        {".bak", false, 0, false},
        {"", false, 0, false},
        {"X.1234.0.new", false, 0, false},
    };
    for (const Case& c : cases) {
        const auto found = ParseReplaceLeftover(c.after);
        ASSERT_EQ(found.has_value(), c.leftover) << c.after;
        if (found) {
            EXPECT_EQ(found->Process, c.process) << c.after;
            EXPECT_EQ(found->Backup, c.backup) << c.after;
        }
    }
}

// What a kill leaves at each step of a replace, and of the in-place write after a refused one:
// the latest whole file takes the file's place, never one that may be cut short.
TEST(ReplaceLeftovers, TheLatestWholeFileTakesThePlaceOfWhatAKillLeft)
{
    using Indexes = std::vector<std::size_t>;
    struct Case {
        const char* step;
        bool filePresent;
        std::vector<ReplaceLeftoverFile> leftovers;
        Indexes restore;
        Indexes keep;
    };
    // The old file's backup keeps its time, so it is older than the new file.
    const ReplaceLeftoverFile newFile{".8.0.new", 20}, backup{".8.0.new.old", 10};
    const Case cases[] = {
        {"the new file written or flushed", true, {newFile}, {}, {}},
        {"the replace between its two moves", false, {newFile, backup}, {0, 1}, {0, 1}},
        {"the old file copied aside, or the file rewritten in place", true, {newFile, backup}, {0},
         {0, 1}},
        {"the file rewritten in place after the replace moved it", true, {backup, newFile}, {1},
         {1, 0}},
        {"the rewritten file's backup deleted", true, {newFile}, {}, {}},
        {"a backup beside the file", true, {backup}, {}, {}},
        {"a backup alone", false, {backup}, {0}, {0}},
        {"a new file alone, a backup of another", false, {newFile, {".9.0.new.old", 10}}, {1}, {1}},
        {"names in other letter cases", true, {{".8.0.NEW", 20}, {".8.0.new.OLD", 10}}, {0},
         {0, 1}},
        {"several kills, the file missing",
         false,
         {newFile, backup, {".12.0.new", 40}, {".12.0.new.old", 30}, {".12.1.new", 50}},
         {2, 0, 3, 1},
         {2, 0, 3, 1}},
        {"several kills, the file part-written",
         true,
         {newFile, backup, {".12.0.new", 40}, {".12.0.new.old", 30}, {".12.1.new", 50}},
         {2, 0},
         {2, 0, 3, 1}},
    };
    for (const Case& c : cases) {
        const ReplaceLeftoverPlan plan = PlanReplaceLeftovers(c.filePresent, c.leftovers);
        EXPECT_EQ(plan.Restore, c.restore) << c.step;
        EXPECT_EQ(plan.Keep, c.keep) << c.step;
    }
}

} // namespace
