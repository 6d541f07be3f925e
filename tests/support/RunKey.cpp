/*
 * Reads, sets and deletes named text values under one registry key of the current user, with no
 * key handle kept open between calls.
 */
#include "support/RunKey.h"

#include <windows.h>

namespace {
constexpr const wchar_t* RunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
}

std::optional<std::wstring> RunValue(const std::wstring& name)
{
    wchar_t data[1024] = {};
    DWORD bytes = sizeof data;
    // A value of another type, or one too long for the buffer, also fails and reads as none.
    if (RegGetValueW(HKEY_CURRENT_USER, RunKey, name.c_str(), RRF_RT_REG_SZ, nullptr, data,
                     &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(data);
}

void SetRunValue(const std::wstring& name, const std::wstring& data)
{
    // The size counts bytes with the ending null: "abc" gives 8.
    RegSetKeyValueW(HKEY_CURRENT_USER, RunKey, name.c_str(), REG_SZ, data.c_str(),
                    static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

void DeleteRunValue(const std::wstring& name)
{
    RegDeleteKeyValueW(HKEY_CURRENT_USER, RunKey, name.c_str());
}
