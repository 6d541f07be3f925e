#pragma once
// How long a WAV file plays, read from its header: the chime strikes the hours one after another,
// each when the one before has ended.

#include <cstdint>
#include <optional>
#include <span>

// The playing time in milliseconds of a RIFF WAVE file whose first bytes are Header and whose
// whole size is FileSize; none when the header is not one or its data chunk starts beyond the
// bytes given. A data chunk that claims more than the file holds runs to the end of the file.
std::optional<std::uint64_t> WaveMilliseconds(std::span<const unsigned char> Header,
                                              std::uint64_t FileSize);
