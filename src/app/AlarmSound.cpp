#include "app/AlarmSound.h"

#include "toolkit/ExtCtrls.h"
#include "toolkit/OnDemand.h"
#include "toolkit/SysUtils.h"

#include <mmsystem.h>

#include <utility>

namespace {

// Played at the volume of the system's notification sounds (Windows Vista and later); not in
// every SDK's headers.
constexpr DWORD SoundSystemVolume = 0x00200000;

TAlarmSound::PlayerFunction& Player()
{
    static TAlarmSound::PlayerFunction player;
    return player;
}

BOOL PlaySystemSound(const wchar_t* Sound, DWORD Flags)
{
    static TOnDemandLibrary library("winmm.dll");
    using PlaySoundFunction = BOOL(WINAPI*)(LPCWSTR, HMODULE, DWORD);
    return library.Function<PlaySoundFunction>("PlaySoundW")(Sound, nullptr, Flags);
}

BOOL PlayerCall(const wchar_t* Sound, DWORD Flags)
{
    return Player() ? Player()(Sound, Flags) : PlaySystemSound(Sound, Flags);
}

} // namespace

bool IsSoundFile(const std::string& Sound)
{
    return Sound.find_first_of("\\/:.") != std::string::npos;
}

TAlarmSound::TAlarmSound(TComponent* AOwner) : TComponent(AOwner)
{
    limit_ = new TTimer(this);
    limit_->SetEnabled(false);
    limit_->SetInterval(LoopLimit);
    limit_->SetOnTimer([this](TObject*) { Stop(); });
}

TAlarmSound::~TAlarmSound()
{
    try {
        Stop();
    } catch (...) {
        // A library that cannot be loaded has nothing playing to stop.
    }
}

void TAlarmSound::SetPlayer(PlayerFunction Function)
{
    Player() = std::move(Function);
}

bool TAlarmSound::Play(const std::string& Sound, bool Loop)
{
    Stop();
    if (Sound.empty())
        return false;
    // A file that is missing plays nothing rather than the default beep; so does an unknown name.
    DWORD flags = SND_ASYNC | SND_NODEFAULT | (IsSoundFile(Sound) ? SND_FILENAME : SND_ALIAS);
    if (!IsSoundFile(Sound))
        flags |= SoundSystemVolume;
    if (Loop)
        flags |= SND_LOOP;
    if (!PlayerCall(Wide(Sound).c_str(), flags))
        return false;
    playing_ = true;
    limit_->SetEnabled(Loop);
    return true;
}

void TAlarmSound::Stop()
{
    limit_->SetEnabled(false);
    if (!playing_)
        return;
    playing_ = false;
    PlayerCall(nullptr, 0);
}
