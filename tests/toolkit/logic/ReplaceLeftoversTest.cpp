#include "toolkit/logic/ReplaceLeftovers.h"

#include <gtest/gtest.h>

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

} // namespace
