#pragma once
// The registry: a key held open by one object, and the text values the program keeps there.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TRegistryKey {
public:
    TRegistryKey() = default;
    TRegistryKey(TRegistryKey&& other) noexcept;
    TRegistryKey& operator=(TRegistryKey&& other) noexcept;
    TRegistryKey(const TRegistryKey&) = delete;
    TRegistryKey& operator=(const TRegistryKey&) = delete;
    ~TRegistryKey();

    // The key under Root for reading. A key that is missing or cannot be opened gives a key that
    // is not open, whose values all read as missing.
    static TRegistryKey OpenToRead(HKEY Root, std::string_view Path);
    // The key under Root for changing its values, made if it is missing; raises EOSError when
    // the registry refuses.
    static TRegistryKey OpenToWrite(HKEY Root, std::string_view Path);

    bool IsOpen() const { return key_ != nullptr; }

    // The names of the key's sub-keys, in the registry's order; none when it is not open.
    std::vector<std::string> SubKeyNames() const;
    // A REG_SZ value; nothing when it is missing, of another type or cannot be read.
    std::optional<std::string> ReadText(std::string_view Name) const;
    // A REG_BINARY value of exactly Size bytes into Data; false, with Data unchanged or partly
    // filled, when it is missing, of another type or size, or cannot be read.
    bool ReadBinary(std::string_view Name, void* Data, DWORD Size) const;
    // Raise EOSError when the registry refuses. Deleting a missing value is no error.
    void WriteText(std::string_view Name, std::string_view Value);
    void DeleteValue(std::string_view Name);

private:
    explicit TRegistryKey(HKEY key) : key_(key) {}

    HKEY key_ = nullptr;
};
