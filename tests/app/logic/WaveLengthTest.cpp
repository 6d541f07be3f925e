// How long a WAV file plays, from its header: the chime's strikes follow one another by it.
#include "app/logic/WaveLength.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// Lowest byte first, as RIFF stores its numbers: 8000 is 0x1F40 and becomes 40 1F 00 00.
std::string Le32(std::uint32_t v)
{
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
            static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}

// The size is given apart from the body, so a chunk can announce data that the header bytes do not
// hold.
std::string Chunk(const std::string& tag, const std::string& body, std::uint32_t size)
{
    // A chunk of odd size is followed by a pad byte: "abc" with size 3 takes 8 + 3 + 1 = 12 bytes.
    return tag + Le32(size) + body + (size % 2 ? std::string(1, '\0') : "");
}

// A PCM format chunk's 16 bytes with the given byte rate.
std::string Format(std::uint32_t byteRate)
{
    // The explicit length of 4 keeps the zero bytes, at which a plain literal would end.
    return Chunk("fmt ", std::string("\x01\x00\x01\x00", 4) + Le32(byteRate / 2) + Le32(byteRate) +
                             std::string("\x02\x00\x10\x00", 4),
                 16);
}

// The size counts the "WAVE" tag and the chunks given, but not sample data that is only announced.
std::string Riff(const std::string& chunks)
{
    return "RIFF" + Le32(static_cast<std::uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}

std::optional<std::uint64_t> Length(const std::string& header, std::uint64_t fileSize)
{
    const std::vector<unsigned char> bytes(header.begin(), header.end());
    return WaveMilliseconds(bytes, fileSize);
}

} // namespace

TEST(WaveLength, PlayingTimeFromTheFormatAndTheDataChunk)
{
    const std::string plain = Riff(Format(16000) + Chunk("data", "", 8000));
    // The header ends where the samples would start: 12 + 24 + 8 = 44 bytes.
    const std::size_t dataAt = plain.size();
    struct Case {
        const char* name;
        std::string header;
        std::uint64_t fileSize;
        // Empty where no length can be told. Otherwise it is the data bytes present over the byte
        // rate: 8000 / 16000 is 500 ms, and 4000 left in the file give 250 ms.
        std::optional<std::uint64_t> expected;
    } cases[] = {
        {"half a second", plain, dataAt + 8000, 500},
        {"a list chunk of odd size before the data",
         Riff(Format(16000) + Chunk("LIST", "abc", 3) + Chunk("data", "", 32000)),
         dataAt + 12 + 32000, 2000},
        {"data cut short by the file's end", plain, dataAt + 4000, 250},
        {"no RIFF", "RIFX" + plain.substr(4), dataAt + 8000, std::nullopt},
        {"no format before the data", Riff(Chunk("data", "", 8000)), 8000, std::nullopt},
        {"a byte rate of 0", Riff(Format(0) + Chunk("data", "", 8000)), dataAt + 8000,
         std::nullopt},
        {"the data beyond the bytes read", Riff(Format(16000) + Chunk("LIST", "", 100000)),
         200000, std::nullopt},
        {"a header cut inside the format", plain.substr(0, 20), 100, std::nullopt},
        {"nothing", "", 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Length(c.header, c.fileSize), c.expected) << c.name;
}
