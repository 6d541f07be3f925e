/*
 * Serves the alarm settings from an ini file through two members: reads go to a reference that is
 * there in either case, writes to a pointer that stays null when the object was made over a const
 * file.
 */
#include "app/IniSettingsSections.h"

#include "toolkit/IniFiles.h"
#include "toolkit/SysUtils.h"

namespace {

// A value that no line of the file can give: a key read as it is missing.
constexpr std::string_view Missing = "\n";

} // namespace

std::vector<std::string> TIniSettingsSections::SectionNames() const
{
    return read_.SectionNames();
}

std::optional<std::string> TIniSettingsSections::Read(std::string_view Section,
                                                      std::string_view Key, bool Text) const
{
    // The default coming back is what marks a missing key; any other value, an empty one included,
    // is returned as read.
    std::string value =
        Text ? read_.ReadText(Section, Key, Missing) : read_.ReadString(Section, Key, Missing);
    if (value == Missing)
        return std::nullopt;
    return value;
}

TIniFile& TIniSettingsSections::Writable()
{
    // Write and EraseSection both come through here, so a read-only object throws before anything
    // is changed.
    if (!write_)
        throw EInvalidOperation("The settings file was given to be read only");
    return *write_;
}

void TIniSettingsSections::Write(std::string_view Section, std::string_view Key,
                                 std::string_view Value, bool Text)
{
    if (Text)
        Writable().WriteText(Section, Key, Value);
    else
        Writable().WriteString(Section, Key, Value);
}

void TIniSettingsSections::EraseSection(std::string_view Section)
{
    Writable().EraseSection(Section);
}

