// The screen watch: the display of the program's own session, and the state of a session that was
// already locked or disconnected when the program started.
#include "support/FakeSession.h"
#include "support/QimTest.h"
#include "toolkit/Forms.h"
#include "toolkit/ScreenWatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

class ScreenWatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(fake_.Installed());
    }
    std::unique_ptr<TScreenWatch> Start()
    {
        auto watch = std::make_unique<TScreenWatch>(nullptr);
        watch->OnChange = [this](TObject*) { ++changes; };
        return watch;
    }
    static void SendDisplay(const GUID& setting, DWORD state)
    {
        alignas(POWERBROADCAST_SETTING) unsigned char
            record[sizeof(POWERBROADCAST_SETTING) + sizeof(DWORD)]{};
        auto* broadcast = reinterpret_cast<POWERBROADCAST_SETTING*>(record);
        broadcast->PowerSetting = setting;
        broadcast->DataLength = sizeof state;
        std::memcpy(broadcast->Data, &state, sizeof state);
        SendMessageW(Application->Handle(), WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                     reinterpret_cast<LPARAM>(broadcast));
    }
    int changes = 0;

private:
    const FakeSession fake_;
};

} // namespace

// The session's own display is followed: in a remote session the console's display may be off
// while the user watches the clock. Only where that registration is refused does the console's
// count.
TEST_F(ScreenWatchTest, FollowsTheSessionsDisplayAndTheConsolesOnlyWhereThatIsRefused)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "session display refused" : "session display");
        FakeSession::refuseSessionDisplay = refused;
        FakeSession::registered.clear();
        changes = 0;
        const auto watch = Start();
        ASSERT_FALSE(FakeSession::registered.empty());
        EXPECT_TRUE(IsEqualGUID(FakeSession::registered.front(), SessionDisplay));
        const GUID& followed = refused ? ConsoleDisplay : SessionDisplay;
        const GUID& ignored = refused ? SessionDisplay : ConsoleDisplay;
        EXPECT_TRUE(IsEqualGUID(FakeSession::registered.back(), followed));

        SendDisplay(ignored, 0);
        EXPECT_TRUE(watch->Seen());
        SendDisplay(followed, 0);
        EXPECT_FALSE(watch->DisplayOn());
        EXPECT_FALSE(watch->Seen());
        SendDisplay(followed, 2); // dimmed
        EXPECT_TRUE(watch->Seen());
        EXPECT_EQ(changes, 2);
    }
}

// Started inside a session that is already locked or disconnected: not seen from the start, and
// seen once the session comes back. Windows 7 gives the lock flags the other way round.
TEST_F(ScreenWatchTest, AClockStartedInALockedOrDisconnectedSessionKnowsItAtOnce)
{
    struct Case {
        const char* what;
        bool windows8;
        WTS_CONNECTSTATE_CLASS state;
        LONG flags;
        WPARAM back; // the change that ends it
        bool seen;
    };
    const Case cases[] = {
        {"locked", true, WTSActive, 0, WTS_SESSION_UNLOCK, false},
        {"locked, Windows 7", false, WTSActive, 1, WTS_SESSION_UNLOCK, false},
        {"disconnected", true, WTSDisconnected, 1, WTS_REMOTE_CONNECT, false},
        {"active", true, WTSActive, 1, 0, true},
        {"active, Windows 7", false, WTSActive, 0, 0, true},
        {"state unknown", true, WTSActive, -1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSession::windows8 = c.windows8;
        FakeSession::session.Data.SessionState = c.state;
        FakeSession::session.Data.SessionFlags = c.flags;
        changes = 0;
        const auto watch = Start();
        EXPECT_EQ(watch->Seen(), c.seen);
        if (c.seen)
            continue;
        SendMessageW(Application->Handle(), WM_WTSSESSION_CHANGE, c.back, 0);
        EXPECT_TRUE(watch->Seen());
        EXPECT_EQ(changes, 1);
    }
}
