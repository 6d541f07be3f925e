/*
 * Works out a WAV file's playing time by walking the RIFF chunks in its first bytes. The format
 * chunk gives the bytes per second and the data chunk the number of bytes, so the format chunk
 * must come first. Offsets are checked against the header's length before a helper reads at them,
 * because the helpers check nothing.
 */
#include "app/logic/WaveLength.h"

#include <algorithm>
#include <string_view>

namespace {

std::uint32_t Little32(std::span<const unsigned char> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

bool IsTag(std::span<const unsigned char> bytes, std::size_t at, std::string_view tag)
{
    return std::equal(tag.begin(), tag.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
}

} // namespace

std::optional<std::uint64_t> WaveMilliseconds(std::span<const unsigned char> Header,
                                              std::uint64_t FileSize)
{
    constexpr std::size_t RiffHeader = 12;
    constexpr std::size_t ChunkHeader = 8;
    constexpr std::size_t ByteRateAt = 8; // within the format chunk
    if (Header.size() < RiffHeader || !IsTag(Header, 0, "RIFF") || !IsTag(Header, 8, "WAVE"))
        return std::nullopt;
    std::uint32_t byteRate = 0;
    std::size_t at = RiffHeader;
    while (at + ChunkHeader <= Header.size()) {
        // Held in 64 bits, so that adding a size near 4 GiB to body below does not wrap.
        const std::uint64_t size = Little32(Header, at + 4);
        const std::size_t body = at + ChunkHeader;
        if (IsTag(Header, at, "fmt ")) {
            if (size < ByteRateAt + 4 || body + ByteRateAt + 4 > Header.size())
                return std::nullopt;
            byteRate = Little32(Header, body + ByteRateAt);
        } else if (IsTag(Header, at, "data")) {
            if (byteRate == 0 || body > FileSize)
                return std::nullopt;
            const std::uint64_t bytes = std::min<std::uint64_t>(size, FileSize - body);
            // The byte count fits 32 bits, so the product fits 64. At 176400 bytes a second,
            // 352800 bytes give 2000 ms.
            return bytes * 1000 / byteRate;
        }
        // Chunks are padded to an even size.
        const std::uint64_t next = body + size + (size & 1);
        // The next chunk would start beyond the bytes given.
        if (next > Header.size())
            break;
        at = static_cast<std::size_t>(next);
    }
    return std::nullopt;
}
