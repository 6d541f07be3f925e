#include "app/AlarmSound.h"

#include "app/logic/WaveLength.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Handles.h"
#include "toolkit/OnDemand.h"
#include "toolkit/SysUtils.h"

#include <mmsystem.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Played at the volume of the system's notification sounds (Windows Vista and later); not in
// every SDK's headers.
constexpr DWORD SoundSystemVolume = 0x00200000;
// A WAV file's chunks before its data fit in this many bytes.
constexpr DWORD WaveHeaderBytes = 64 * 1024;
// The silence between two strikes.
constexpr UINT StrikeGap = 250;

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

// The WAV file that a system sound plays, as the user's sound scheme names it.
std::optional<std::wstring> SystemSoundFile(const std::string& Alias)
{
    const std::wstring key = L"AppEvents\\Schemes\\Apps\\.Default\\" + Wide(Alias) + L"\\.Current";
    wchar_t path[MAX_PATH] = {};
    DWORD size = sizeof path;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ,
                     nullptr, path, &size) != ERROR_SUCCESS ||
        !path[0])
        return std::nullopt;
    return std::wstring(path);
}

// How long the sound plays, where its file's header tells.
std::optional<UINT> SoundMilliseconds(const std::string& Sound)
{
    const std::optional<std::wstring> path =
        IsSoundFile(Sound) ? std::optional(Wide(Sound)) : SystemSoundFile(Sound);
    if (!path)
        return std::nullopt;
    const KernelHandle file(CreateFileW(path->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.Get(), &size))
        return std::nullopt;
    std::vector<unsigned char> header(WaveHeaderBytes);
    DWORD read = 0;
    if (!ReadFile(file.Get(), header.data(), WaveHeaderBytes, &read, nullptr))
        return std::nullopt;
    header.resize(read);
    const auto length = WaveMilliseconds(header, static_cast<std::uint64_t>(size.QuadPart));
    if (!length)
        return std::nullopt;
    return static_cast<UINT>(std::min<std::uint64_t>(*length, TAlarmSound::StrikeFallback * 10));
}

} // namespace

bool IsSoundFile(const std::string& Sound)
{
    // A system sound's name may begin with a dot (".Default"), never hold one further on.
    return Sound.find_first_of("\\/:") != std::string::npos ||
           Sound.find('.', 1) != std::string::npos;
}

TAlarmSound::TAlarmSound(TComponent* AOwner) : TComponent(AOwner)
{
    limit_ = new TTimer(this);
    limit_->SetEnabled(false);
    limit_->SetInterval(loopLimit_);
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

void TAlarmSound::SetLoopLimit(UINT Milliseconds)
{
    loopLimit_ = Milliseconds;
    limit_->SetInterval(Milliseconds);
}

bool TAlarmSound::Start(const std::string& Sound, DWORD Flags)
{
    // A file that is missing plays nothing rather than the default beep; so does an unknown name.
    Flags |= SND_ASYNC | SND_NODEFAULT |
             (IsSoundFile(Sound) ? SND_FILENAME : SND_ALIAS | SoundSystemVolume);
    if (!PlayerCall(Wide(Sound).c_str(), Flags))
        return false;
    playing_ = true;
    return true;
}

void TAlarmSound::Halt()
{
    limit_->SetEnabled(false);
    strikesLeft_ = 0;
    if (strike_)
        strike_->SetEnabled(false);
}

bool TAlarmSound::Play(const std::string& Sound, bool Loop)
{
    // A new sound ends the one playing.
    Halt();
    if (Sound.empty() || !Start(Sound, Loop ? SND_LOOP : 0)) {
        Stop();
        return false;
    }
    limit_->SetEnabled(Loop);
    return true;
}

bool TAlarmSound::Strike(const std::string& Sound, int Times)
{
    Halt();
    if (Sound.empty() || Times < 1 || !Start(Sound, 0)) {
        Stop();
        return false;
    }
    if (Times == 1)
        return true;
    if (!strike_) {
        strike_ = new TTimer(this);
        strike_->SetEnabled(false);
        strike_->SetOnTimer([this](TObject*) { NextStrike(); });
    }
    striking_ = Sound;
    strikesLeft_ = Times - 1;
    strike_->SetInterval(SoundMilliseconds(Sound).value_or(StrikeFallback - StrikeGap) + StrikeGap);
    strike_->SetEnabled(true);
    return true;
}

void TAlarmSound::NextStrike()
{
    if (--strikesLeft_ <= 0)
        strike_->SetEnabled(false);
    if (!Start(striking_, 0))
        Stop();
}

void TAlarmSound::Stop()
{
    Halt();
    if (!playing_)
        return;
    playing_ = false;
    PlayerCall(nullptr, 0);
}
