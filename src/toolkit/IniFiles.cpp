#include "toolkit/IniFiles.h"

#include "toolkit/SysUtils.h"
#include "toolkit/logic/DbcsText.h"
#include "toolkit/logic/IniText.h"
#include "toolkit/logic/IniValues.h"

#include <windows.h>

#include <optional>
#include <vector>

namespace {

// Far larger than any settings file; a larger one is not ours.
constexpr unsigned long long MaxFileSize = 16ull << 20;
// The ANSI profile functions' buffer of 2048 bytes, less the terminator.
constexpr std::size_t MaxValueBytes = 2047;
// The byte-order mark of UTF-16, little-endian, as Notepad and the profile functions write it.
constexpr std::string_view Utf16Mark = "\xFF\xFE";
constexpr std::string_view ExactSuffix = "_UTF8";
constexpr ULONGLONG LockedReadMilliseconds = 2000;
constexpr DWORD LockedReadRetryMilliseconds = 50;

// UTF-8 has no byte that hides a "[", "]" or "=" of its own.
bool NoLeadBytes(unsigned char)
{
    return false;
}

std::string Utf16Bytes(std::string_view utf8)
{
    const std::wstring wide = Wide(utf8);
    std::string bytes(Utf16Mark);
    for (const wchar_t c : wide) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

std::string Utf8FromUtf16Bytes(std::string_view bytes)
{
    std::wstring wide;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                     static_cast<unsigned char>(bytes[i + 1]) << 8);
    return Utf8(wide);
}

// The file's bytes; none when there is no file. Another program that holds the file without read
// sharing (a backup or synchronisation tool at logon, an editor) usually lets it go soon: the
// read is tried again for about two seconds before the file counts as unreadable.
std::optional<std::vector<unsigned char>> ReadIfPresent(const std::string& path, bool wait)
{
    const ULONGLONG giveUp = GetTickCount64() + (wait ? LockedReadMilliseconds : 0);
    for (;;) {
        try {
            return ReadFileBytes(path, MaxFileSize);
        } catch (const EOSError& e) {
            const unsigned long code = e.ErrorCode();
            if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
                return std::nullopt;
            if ((code != ERROR_SHARING_VIOLATION && code != ERROR_LOCK_VIOLATION) ||
                GetTickCount64() >= giveUp)
                throw;
        }
        Sleep(LockedReadRetryMilliseconds);
    }
}

} // namespace

void TIniFile::Load() const
{
    if (loaded_)
        return;
    loaded_ = true;
    try {
        RemoveReplaceLeftovers(fileName_);
        const std::optional<std::vector<unsigned char>> bytes =
            ReadIfPresent(fileName_, lockWait_ == lwWait);
        if (!bytes)
            return;
        const std::string_view file(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        utf16_ = file.starts_with(Utf16Mark);
        text_ = utf16_ ? Utf8FromUtf16Bytes(file.substr(Utf16Mark.size())) : std::string(file);
    } catch (const Exception&) {
        // An unreadable file reads as an empty one, as it always has, and is not written over.
        unreadable_ = true;
    }
}

bool TIniFile::ReadFailed() const
{
    Load();
    return unreadable_;
}

std::string TIniFile::Encode(std::string_view Text) const
{
    return utf16_ ? std::string(Text) : ToCp932(Text);
}

std::string TIniFile::Decode(std::string_view Bytes) const
{
    return utf16_ ? std::string(Bytes)
                  : FromCp932(TruncateBytes(Bytes, MaxValueBytes, IsCp932LeadByte));
}

std::string TIniFile::ReadString(std::string_view Section, std::string_view Ident,
                                 std::string_view Default) const
{
    Load();
    const std::optional<std::string> value =
        IniFindValue(text_, Encode(Section), Encode(Ident), utf16_ ? NoLeadBytes : IsCp932LeadByte);
    return value ? Decode(*value) : std::string(Default);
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
    Load();
    text_ = IniSetValue(text_, Encode(Section), Encode(Ident), IniQuotedValue(Encode(Value)),
                        utf16_ ? NoLeadBytes : IsCp932LeadByte);
    changed_ = true;
}

void TIniFile::WriteInteger(std::string_view Section, std::string_view Ident, int Value)
{
    WriteString(Section, Ident, EncodeIniInteger(Value));
}

void TIniFile::WriteBool(std::string_view Section, std::string_view Ident, bool Value)
{
    WriteString(Section, Ident, EncodeIniBool(Value));
}

std::string TIniFile::ReadText(std::string_view Section, std::string_view Ident,
                               std::string_view Default) const
{
    const std::string plain = ReadString(Section, Ident, Default);
    const std::string exactIdent = std::string(Ident) + std::string(ExactSuffix);
    // Not cut as a value is: each escaped byte takes three.
    Load();
    const std::optional<std::string> escaped = IniFindValue(
        text_, Encode(Section), Encode(exactIdent), utf16_ ? NoLeadBytes : IsCp932LeadByte);
    const std::optional<std::string> exact = UnescapeIniBytes(escaped.value_or(""));
    if (exact && !exact->empty() && Decode(Encode(*exact)) == plain)
        return *exact;
    return plain;
}

void TIniFile::WriteText(std::string_view Section, std::string_view Ident, std::string_view Value)
{
    WriteString(Section, Ident, Value);
    const std::string exactIdent = std::string(Ident) + std::string(ExactSuffix);
    if (Decode(Encode(Value)) != Value)
        WriteString(Section, exactIdent, EscapeIniBytes(Value));
    else if (!ReadString(Section, exactIdent, "").empty())
        WriteString(Section, exactIdent, "");
}

std::vector<std::string> TIniFile::SectionNames() const
{
    Load();
    std::vector<std::string> names = IniSectionNames(text_, utf16_ ? NoLeadBytes : IsCp932LeadByte);
    for (std::string& name : names)
        name = Decode(name);
    return names;
}

void TIniFile::EraseSection(std::string_view Section)
{
    Load();
    std::string erased =
        IniEraseSection(text_, Encode(Section), utf16_ ? NoLeadBytes : IsCp932LeadByte);
    if (erased == text_)
        return;
    text_ = std::move(erased);
    changed_ = true;
}

void TIniFile::UpdateFile()
{
    if (!changed_)
        return;
    try {
        if (unreadable_)
            throw Exception(fileName_ + ": unreadable");
        ReplaceFileBytes(fileName_, utf16_ ? Utf16Bytes(text_) : text_);
        changed_ = false;
    } catch (const Exception&) {
        throw Exception(FormatMessageText(Utf8(u8"%s に書き込めません"), fileName_));
    }
}
