// The alarm's sound seen through the call that plays it (Wine has no silent audio device): the
// flags of a file, of a system sound and of a loop, a loop that ends by itself at its limit, and
// the chime's strikes one after another as long as the WAV file plays.
#include "app/AlarmSound.h"
#include "support/QimTest.h"
#include "support/TempFolder.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

#include <mmsystem.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr DWORD SystemVolume = 0x00200000;

struct PlayCall {
    std::string sound; // empty: the call that stops
    DWORD flags;
    ULONGLONG at;
};

// A WAV file of silence: 8000 bytes a second, mono, 8 bits.
std::vector<unsigned char> SilentWave(unsigned milliseconds)
{
    const unsigned data = milliseconds * 8;
    const auto le32 = [](std::vector<unsigned char>& out, unsigned v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    std::vector<unsigned char> wave{'R', 'I', 'F', 'F'};
    le32(wave, 36 + data);
    for (const char c : std::string("WAVEfmt "))
        wave.push_back(static_cast<unsigned char>(c));
    le32(wave, 16);
    for (const unsigned char b : {1, 0, 1, 0})
        wave.push_back(b);
    le32(wave, 8000);
    le32(wave, 8000);
    for (const unsigned char b : {1, 0, 8, 0})
        wave.push_back(b);
    for (const char c : std::string("data"))
        wave.push_back(static_cast<unsigned char>(c));
    le32(wave, data);
    wave.insert(wave.end(), data, 128);
    return wave;
}

class AlarmSoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        TAlarmSound::SetPlayer([this](const wchar_t* Sound, DWORD Flags) {
            calls.push_back({Sound ? Utf8(Sound) : "", Flags, GetTickCount64()});
            return answer;
        });
        sound = new TAlarmSound(nullptr);
    }
    void TearDown() override
    {
        delete sound;
        TAlarmSound::SetPlayer(nullptr);
    }

    std::vector<PlayCall> calls;
    BOOL answer = TRUE;
    TAlarmSound* sound = nullptr;
};

} // namespace

TEST_F(AlarmSoundTest, AFileOrASystemSoundPlaysOnceOrInALoopWithoutTheDefaultBeep)
{
    struct Case {
        const char* sound;
        bool loop;
        DWORD flags;
    } cases[] = {
        {"C:\\Sounds\\bell.wav", true, SND_ASYNC | SND_NODEFAULT | SND_FILENAME | SND_LOOP},
        {"bell.wav", false, SND_ASYNC | SND_NODEFAULT | SND_FILENAME},
        {"SystemAsterisk", true, SND_ASYNC | SND_NODEFAULT | SND_ALIAS | SystemVolume | SND_LOOP},
        {".Default", false, SND_ASYNC | SND_NODEFAULT | SND_ALIAS | SystemVolume},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound);
        calls.clear();
        EXPECT_TRUE(sound->Play(c.sound, c.loop));
        EXPECT_TRUE(sound->Playing());
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].sound, c.sound);
        EXPECT_EQ(calls[0].flags, c.flags);
        sound->Stop();
        EXPECT_FALSE(sound->Playing());
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].sound, "");
    }
    // Nothing to play, or a sound the system refuses, plays nothing and leaves nothing to stop.
    calls.clear();
    EXPECT_FALSE(sound->Play("", true));
    answer = FALSE;
    EXPECT_FALSE(sound->Play("SystemAsterisk", true));
    EXPECT_FALSE(sound->Playing());
    sound->Stop();
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(AlarmSoundTest, ALoopStopsByItselfAtItsLimitAndASoundPlayedOnceIsLeftAlone)
{
    sound->SetLoopLimit(200);
    sound->Play("SystemAsterisk", false);
    PumpMessages(500ms);
    ASSERT_EQ(calls.size(), 1u);

    calls.clear();
    sound->Play("C:\\Sounds\\bell.wav", true);
    PumpMessages(100ms);
    EXPECT_TRUE(sound->Playing());
    ASSERT_TRUE(PumpUntil([&] { return !sound->Playing(); }, 2s));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].sound, "");
    EXPECT_GE(calls[1].at - calls[0].at, 180u);
    // Stopped, it is not stopped again.
    PumpMessages(400ms);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(TAlarmSound::DefaultLoopLimit, 10u * 60 * 1000);
}

TEST_F(AlarmSoundTest, TheHourIsStruckOnceAfterTheOtherAsTheFilePlays)
{
    const TempFolder folder;
    const std::string file = folder.Write("strike.wav", SilentWave(100));
    ASSERT_TRUE(sound->Strike(file, 3));
    ASSERT_TRUE(PumpUntil([&] { return calls.size() >= 3; }, 3s));
    PumpMessages(600ms);
    ASSERT_EQ(calls.size(), 3u);
    for (const PlayCall& call : calls) {
        EXPECT_EQ(call.sound, file);
        EXPECT_EQ(call.flags, SND_ASYNC | SND_NODEFAULT | SND_FILENAME);
    }
    // Each strike waits for the one before to end (100 ms) and a short pause, no longer.
    for (std::size_t i = 1; i < calls.size(); ++i) {
        EXPECT_GE(calls[i].at - calls[i - 1].at, 300u);
        EXPECT_LE(calls[i].at - calls[i - 1].at, 600u);
    }

    // Stopped, no strike follows.
    calls.clear();
    sound->Strike(file, 5);
    sound->Stop();
    PumpMessages(800ms);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].sound, "");
}
