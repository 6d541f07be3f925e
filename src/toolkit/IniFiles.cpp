#include "toolkit/IniFiles.h"

#include "toolkit/SysUtils.h"
#include "toolkit/logic/IniValues.h"

#include <windows.h>

std::string TIniFile::ReadString(std::string_view Section, std::string_view Ident,
                                 std::string_view Default) const
{
    char buffer[2048];
    const std::string section(Section), ident(Ident), fallback(Default);
    const DWORD length = GetPrivateProfileStringA(section.c_str(), ident.c_str(), fallback.c_str(),
                                                  buffer, sizeof buffer, fileName_.c_str());
    return std::string(buffer, length);
}

int TIniFile::ReadInteger(std::string_view Section, std::string_view Ident, int Default) const
{
    return DecodeIniInteger(ReadString(Section, Ident, ""), Default);
}

bool TIniFile::ReadBool(std::string_view Section, std::string_view Ident, bool Default) const
{
    return DecodeIniBool(ReadString(Section, Ident, ""), Default);
}

void TIniFile::WriteString(std::string_view Section, std::string_view Ident, std::string_view Value)
{
    const std::string section(Section), ident(Ident), value(Value);
    if (!WritePrivateProfileStringA(section.c_str(), ident.c_str(), value.c_str(),
                                    fileName_.c_str()))
        throw Exception(FormatMessageText(Ansi(u8"%s に書き込めません"), fileName_));
}

void TIniFile::WriteInteger(std::string_view Section, std::string_view Ident, int Value)
{
    WriteString(Section, Ident, EncodeIniInteger(Value));
}

void TIniFile::WriteBool(std::string_view Section, std::string_view Ident, bool Value)
{
    WriteString(Section, Ident, EncodeIniBool(Value));
}
