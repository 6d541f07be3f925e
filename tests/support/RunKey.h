#pragma once
// The user's Run key (the programs started at logon) read and changed by a test, beside the
// program that keeps its own entry there.

#include <optional>
#include <string>

// A text value of the Run key; none if it is missing.
std::optional<std::wstring> RunValue(const std::wstring& name);
void SetRunValue(const std::wstring& name, const std::wstring& data);
void DeleteRunValue(const std::wstring& name);
