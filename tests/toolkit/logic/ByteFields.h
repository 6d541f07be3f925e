#pragma once
// Little-endian fields, for the headers of picture files that tests and seed corpora build.

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

// Each value written in its count of bytes, least significant first.
inline std::vector<unsigned char>
Little(std::initializer_list<std::pair<std::uint32_t, int>> fields)
{
    std::vector<unsigned char> data;
    for (const auto& [value, bytes] : fields)
        for (int i = 0; i < bytes; ++i)
            data.push_back(static_cast<unsigned char>(value >> (8 * i)));
    return data;
}
