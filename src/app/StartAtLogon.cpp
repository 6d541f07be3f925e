/*
 * Adds the program's entry to the user's Run key, removes it or checks for it, working out the
 * name and command afresh at each call so that writing and checking agree.
 */
#include "app/StartAtLogon.h"

#include "toolkit/Registry.h"
#include "toolkit/SysUtils.h"

#include <windows.h>

std::string StartAtLogonName()
{
    return ChangeFileExt(ExtractFileName(ModuleFileName()), "");
}

std::string StartAtLogonCommand()
{
    // The quotes keep a path with spaces together as one program name.
    return '"' + ModuleFileName() + '"';
}

bool StartsAtLogon()
{
    const std::optional<std::string> command =
        TRegistryKey::OpenToRead(HKEY_CURRENT_USER, RunKeyPath).ReadText(StartAtLogonName());
    if (!command)
        return false;
    // Paths name the same file whatever the letters' case.
    const std::wstring found = Wide(*command);
    const std::wstring own = Wide(StartAtLogonCommand());
    // TRUE ignores case; the whole strings are compared, so an entry with arguments after the path
    // does not match.
    return CompareStringOrdinal(found.c_str(), static_cast<int>(found.size()), own.c_str(),
                                static_cast<int>(own.size()), TRUE) == CSTR_EQUAL;
}

void SetStartAtLogon(bool Start)
{
    try {
        TRegistryKey run = TRegistryKey::OpenToWrite(HKEY_CURRENT_USER, RunKeyPath);
        if (Start)
            run.WriteText(StartAtLogonName(), StartAtLogonCommand());
        else
            run.DeleteValue(StartAtLogonName());
    } catch (const EOSError& error) {
        throw Exception(FormatMessageText(
            Utf8(u8"Windows の起動時に開始する設定をレジストリに書き込めません。\n%s"),
            SysErrorMessage(error.ErrorCode())));
    }
}
