#include "toolkit/IniFiles.h"

#include "toolkit/SysUtils.h"
#include "toolkit/logic/DbcsText.h"
#include "toolkit/logic/IniText.h"
#include "toolkit/logic/IniValues.h"

#include <optional>
#include <vector>

namespace {

// Far larger than any settings file; a larger one is not ours.
constexpr unsigned long long MaxFileSize = 16ull << 20;
// The ANSI profile functions' buffer of 2048 bytes, less the terminator.
constexpr std::size_t MaxValueBytes = 2047;

} // namespace

std::string TIniFile::Contents() const
{
    if (!FileExists(fileName_))
        return {};
    const std::vector<unsigned char> bytes = ReadFileBytes(fileName_, MaxFileSize);
    return std::string(bytes.begin(), bytes.end());
}

std::string TIniFile::ReadString(std::string_view Section, std::string_view Ident,
                                 std::string_view Default) const
{
    std::optional<std::string> value;
    try {
        value = IniFindValue(Contents(), ToCp932(Section), ToCp932(Ident));
    } catch (const Exception&) {
        // An unreadable file reads as an empty one, as it always has.
    }
    if (!value)
        return std::string(Default);
    return FromCp932(TruncateBytes(*value, MaxValueBytes, IsCp932LeadByte));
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
    try {
        WriteFileBytes(fileName_,
                       IniSetValue(Contents(), ToCp932(Section), ToCp932(Ident), ToCp932(Value)));
    } catch (const Exception&) {
        throw Exception(FormatMessageText(Utf8(u8"%s に書き込めません"), fileName_));
    }
}

void TIniFile::WriteInteger(std::string_view Section, std::string_view Ident, int Value)
{
    WriteString(Section, Ident, EncodeIniInteger(Value));
}

void TIniFile::WriteBool(std::string_view Section, std::string_view Ident, bool Value)
{
    WriteString(Section, Ident, EncodeIniBool(Value));
}
