/*
 * Wraps one registry key handle that is closed exactly once, and converts between the program's
 * UTF-8 text and the registry's UTF-16. The two Open functions produce the object: a failed open
 * for reading gives an empty key whose reads find nothing, while failures to create, write or
 * delete raise an error.
 */
#include "toolkit/Registry.h"

#include "toolkit/SysUtils.h"

#include <cwchar>
#include <utility>

namespace {

// The registry functions return their error instead of setting the thread's last error.
[[noreturn]] void RaiseRegistryError(std::string_view call, LSTATUS status)
{
    // RaiseLastOSError takes no status, so the code is first put where the thread's last error is
    // kept.
    SetLastError(static_cast<DWORD>(status));
    RaiseLastOSError(call);
}

} // namespace

TRegistryKey::TRegistryKey(TRegistryKey&& other) noexcept : key_(std::exchange(other.key_, nullptr))
{
}

TRegistryKey& TRegistryKey::operator=(TRegistryKey&& other) noexcept
{
    if (this != &other) {
        if (key_)
            RegCloseKey(key_);
        // The source is left null, so its destructor does not close the handle this object now
        // holds.
        key_ = std::exchange(other.key_, nullptr);
    }
    return *this;
}

TRegistryKey::~TRegistryKey()
{
    if (key_)
        RegCloseKey(key_);
}

TRegistryKey TRegistryKey::OpenToRead(HKEY Root, std::string_view Path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(Root, Wide(Path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    return TRegistryKey(key);
}

TRegistryKey TRegistryKey::OpenToWrite(HKEY Root, std::string_view Path)
{
    HKEY key = nullptr;
    // The access asked for covers reading and setting values, not listing sub-keys, so SubKeyNames
    // on such a key comes back empty.
    const LSTATUS status =
        RegCreateKeyExW(Root, Wide(Path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        RaiseRegistryError("RegCreateKeyExW", status);
    return TRegistryKey(key);
}

std::vector<std::string> TRegistryKey::SubKeyNames() const
{
    std::vector<std::string> names;
    if (!key_)
        return names;
    // A key name has at most 255 characters.
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        // Set anew for each name, because the call takes the buffer's capacity in length and
        // overwrites it with the length of the name found. Any error ends the list, not only the
        // end of the keys.
        DWORD length = static_cast<DWORD>(std::size(name));
        if (RegEnumKeyExW(key_, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        names.push_back(Utf8(std::wstring_view(name, length)));
    }
    return names;
}

std::optional<std::string> TRegistryKey::ReadText(std::string_view Name) const
{
    if (!key_)
        return std::nullopt;
    const std::wstring name = Wide(Name);
    // The value may grow between asking its size and reading it: then ask again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD bytes = 0;
        if (RegGetValueW(key_, nullptr, name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
            ERROR_SUCCESS)
            return std::nullopt;
        // The size is in bytes and one spare character is added: "abc" with its null takes 8
        // bytes, which gives 8 / 2 + 1 = 5 characters, a buffer of 10 bytes.
        std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        const LSTATUS status =
            RegGetValueW(key_, nullptr, name.c_str(), RRF_RT_REG_SZ, nullptr, text.data(), &bytes);
        if (status == ERROR_SUCCESS) {
            // RegGetValueW ends the text with a null, which the size counts.
            text.resize(std::wcslen(text.c_str()));
            return Utf8(text);
        }
        // Only a value that outgrew the buffer is worth another attempt, three in all; other
        // errors count as missing.
        if (status != ERROR_MORE_DATA)
            return std::nullopt;
    }
    return std::nullopt;
}

bool TRegistryKey::ReadBinary(std::string_view Name, void* Data, DWORD Size) const
{
    DWORD bytes = Size;
    // A longer value fails in the call itself, a shorter one succeeds and is caught by the size:
    // 12 bytes stored where 16 are asked for give false.
    return key_ &&
           RegGetValueW(key_, nullptr, Wide(Name).c_str(), RRF_RT_REG_BINARY, nullptr, Data,
                        &bytes) == ERROR_SUCCESS &&
           bytes == Size;
}

void TRegistryKey::WriteText(std::string_view Name, std::string_view Value)
{
    const std::wstring text = Wide(Value);
    // The byte count of a REG_SZ value includes its closing null, so "abc" is written as (3 + 1) *
    // 2 = 8 bytes.
    const LSTATUS status = RegSetValueExW(key_, Wide(Name).c_str(), 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(text.c_str()),
                                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS)
        RaiseRegistryError("RegSetValueExW", status);
}

void TRegistryKey::DeleteValue(std::string_view Name)
{
    const LSTATUS status = RegDeleteValueW(key_, Wide(Name).c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        RaiseRegistryError("RegDeleteValueW", status);
}
