#pragma once
// Starting the clock when the user logs on: a value in the user's Run key named after this
// program's file name without its extension (so that a renamed copy, which keeps its own settings
// file, has its own entry), holding the program's full path in quotes.

#include <string>

// The Run key under HKEY_CURRENT_USER.
inline constexpr const char* RunKeyPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The value's name and the data that starts this copy of the program.
std::string StartAtLogonName();
std::string StartAtLogonCommand();

// Whether the Run key starts this copy from where it is now; an entry of that name that points
// elsewhere (the folder was moved) does not count.
bool StartsAtLogon();
// Writes this copy's entry, or removes the entry of this name; raises Exception with a message
// for the user when the registry refuses.
void SetStartAtLogon(bool Start);
