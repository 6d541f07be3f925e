#pragma once
// The sound of an alarm, a timer or the chime: one of the system's sounds by its event name
// ("SystemAsterisk"), or a WAV file by its path. It plays once, a number of times one after the
// other (the chime striking the hour), or in a loop until it is stopped, and a loop ends by itself
// after ten minutes. The sound library is loaded on the first sound, so a clock that never plays
// one never loads it.

#include "toolkit/Classes.h"

#include <windows.h>

#include <functional>
#include <string>

class TTimer;

// Whether a Sound value names a file (it has a folder, a drive or an extension) rather than a
// system sound (".Default" is one).
bool IsSoundFile(const std::string& Sound);

class TAlarmSound : public TComponent {
public:
    explicit TAlarmSound(TComponent* AOwner);
    ~TAlarmSound() override;

    // The platform's PlaySoundW, or a test's stand-in: Wine here has no silent audio device, so a
    // sound played is seen by the call made, not by a speaker.
    using PlayerFunction = std::function<BOOL(const wchar_t* Sound, DWORD Flags)>;
    static void SetPlayer(PlayerFunction Player);

    // Plays Sound (empty: nothing), in a loop when Loop, in place of any sound playing. False
    // when the system could not start it; nothing plays then.
    bool Play(const std::string& Sound, bool Loop);
    // Plays Sound Times times, each as the one before ends (its length from the WAV file's
    // header; a pause of StrikeFallback where that cannot be read).
    bool Strike(const std::string& Sound, int Times);
    void Stop();
    // A sound was started and not stopped since (a sound played once may have ended by itself).
    bool Playing() const { return playing_; }

    // How long a loop plays at most, in milliseconds.
    UINT LoopLimit() const { return loopLimit_; }
    void SetLoopLimit(UINT Milliseconds);

    static constexpr UINT DefaultLoopLimit = 10 * 60 * 1000;
    // Between the starts of two strikes whose sound's length is not known.
    static constexpr UINT StrikeFallback = 1500;

private:
    bool Start(const std::string& Sound, DWORD Flags);
    // Ends the loop's limit and the strikes to come, leaving the sound playing.
    void Halt();
    void NextStrike();

    TTimer* limit_;
    // Made at the first strike.
    TTimer* strike_ = nullptr;
    UINT loopLimit_ = DefaultLoopLimit;
    std::string striking_;
    int strikesLeft_ = 0;
    bool playing_ = false;
};
