// The screen watch: the display of the program's own session, and the state of a session that was
// already locked or disconnected when the program started.
#include "support/ImportHook.h"
#include "support/QimTest.h"
#include "toolkit/Forms.h"
#include "toolkit/ScreenWatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include <wtsapi32.h>

namespace {

constexpr GUID SessionDisplay{
    0x2b84c20e, 0xad23, 0x4ddf, {0x93, 0xdb, 0x05, 0xff, 0xbd, 0x7e, 0xfc, 0xa5}};
constexpr GUID ConsoleDisplay{
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

// The session's record as WTSQuerySessionInformationW answers WTSSessionInfoEx (level 1).
struct SessionRecord {
    DWORD Level;
    ULONG SessionId;
    WTS_CONNECTSTATE_CLASS SessionState;
    LONG SessionFlags;
    wchar_t Names[33 + 21 + 18];
    LARGE_INTEGER Times[5];
    DWORD Counts[6];
};

// The platform functions that the watch looks up at run time, replaced.
struct FakePlatform {
    static inline decltype(&GetProcAddress) getProcAddress = nullptr;
    static inline bool refuseSessionDisplay = false;
    static inline std::vector<GUID> registered;
    static inline SessionRecord session{};
    static inline bool windows8 = true;

    static HPOWERNOTIFY WINAPI Register(HANDLE, LPCGUID setting, DWORD)
    {
        registered.push_back(*setting);
        if (refuseSessionDisplay && IsEqualGUID(*setting, SessionDisplay)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return reinterpret_cast<HPOWERNOTIFY>(static_cast<INT_PTR>(registered.size()));
    }
    static BOOL WINAPI Unregister(HPOWERNOTIFY) { return TRUE; }
    static BOOL WINAPI Query(HANDLE, DWORD, WTS_INFO_CLASS what, LPWSTR* buffer, DWORD* bytes)
    {
        if (what != static_cast<WTS_INFO_CLASS>(25)) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return FALSE;
        }
        *buffer = reinterpret_cast<LPWSTR>(&session);
        *bytes = sizeof session;
        return TRUE;
    }
    static void WINAPI Free(PVOID) {}
    // Only the question whether this is Windows 8 or later is asked.
    static BOOL WINAPI VerifyVersion(LPOSVERSIONINFOEXW, DWORD, DWORDLONG)
    {
        if (windows8)
            return TRUE;
        SetLastError(ERROR_OLD_WIN_VERSION);
        return FALSE;
    }
    static FARPROC WINAPI LookUp(HMODULE module, LPCSTR name)
    {
        const auto as = [](auto function) {
            return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
        };
        if (!IS_INTRESOURCE(name)) {
            const std::string_view wanted(name);
            if (wanted == "RegisterPowerSettingNotification")
                return as(&Register);
            if (wanted == "UnregisterPowerSettingNotification")
                return as(&Unregister);
            if (wanted == "WTSQuerySessionInformationW")
                return as(&Query);
            if (wanted == "WTSFreeMemory")
                return as(&Free);
        }
        return getProcAddress(module, name);
    }
};

class ScreenWatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        FakePlatform::getProcAddress = hook_.Original();
        ASSERT_TRUE(FakePlatform::getProcAddress);
        FakePlatform::windows8 = true;
        FakePlatform::refuseSessionDisplay = false;
        FakePlatform::registered.clear();
        FakePlatform::session = SessionRecord{};
        FakePlatform::session.Level = 1;
        FakePlatform::session.SessionState = WTSActive;
        FakePlatform::session.SessionFlags = 1; // unlocked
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
    ImportHook<decltype(&GetProcAddress)> hook_{"kernel32.dll", "GetProcAddress",
                                                &FakePlatform::LookUp};
    ImportHook<decltype(&VerifyVersionInfoW)> versionHook_{"kernel32.dll", "VerifyVersionInfoW",
                                                           &FakePlatform::VerifyVersion};
};

} // namespace

// The session's own display is followed: in a remote session the console's display may be off
// while the user watches the clock. Only where that registration is refused does the console's
// count.
TEST_F(ScreenWatchTest, FollowsTheSessionsDisplayAndTheConsolesOnlyWhereThatIsRefused)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "session display refused" : "session display");
        FakePlatform::refuseSessionDisplay = refused;
        FakePlatform::registered.clear();
        changes = 0;
        const auto watch = Start();
        ASSERT_FALSE(FakePlatform::registered.empty());
        EXPECT_TRUE(IsEqualGUID(FakePlatform::registered.front(), SessionDisplay));
        const GUID& followed = refused ? ConsoleDisplay : SessionDisplay;
        const GUID& ignored = refused ? SessionDisplay : ConsoleDisplay;
        EXPECT_TRUE(IsEqualGUID(FakePlatform::registered.back(), followed));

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
        FakePlatform::windows8 = c.windows8;
        FakePlatform::session.SessionState = c.state;
        FakePlatform::session.SessionFlags = c.flags;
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
