#pragma once
// The sound of an alarm, a timer or the chime: one of the system's sounds by its event name
// ("SystemAsterisk"), or a WAV file by its path. It plays once, or in a loop until it is stopped,
// and a loop ends by itself after ten minutes. The sound library is loaded on the first sound,
// so a clock that never plays one never loads it.

#include "toolkit/Classes.h"

#include <windows.h>

#include <functional>
#include <string>

class TTimer;

// Whether a Sound value names a file (it has a folder or an extension) rather than a system sound.
bool IsSoundFile(const std::string& Sound);

class TAlarmSound : public TComponent {
public:
    explicit TAlarmSound(TComponent* AOwner);
    ~TAlarmSound() override;

    // The platform's PlaySoundW, or a test's stand-in: Wine here has no silent audio device, so a
    // sound played is seen by the call made, not by a speaker.
    using PlayerFunction = std::function<BOOL(const wchar_t* Sound, DWORD Flags)>;
    static void SetPlayer(PlayerFunction Player);

    // Plays Sound (empty: nothing), in a loop when Loop; a sound already playing stops first.
    // False when the system could not start it.
    bool Play(const std::string& Sound, bool Loop);
    void Stop();
    // A sound was started and not stopped since (a sound played once may have ended by itself).
    bool Playing() const { return playing_; }

    // How long a loop plays at most.
    static constexpr UINT LoopLimit = 10 * 60 * 1000;

private:
    TTimer* limit_;
    bool playing_ = false;
};
