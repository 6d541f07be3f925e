#pragma once
// INI files through the platform's profile API, one key at a time.

#include "toolkit/Classes.h"

#include <string>
#include <string_view>

class TIniFile : public TObject {
public:
    explicit TIniFile(std::string FileName) : fileName_(std::move(FileName)) {}

    const std::string& FileName() const { return fileName_; }

    // At most 2047 characters; a key that is present with an empty value gives the empty text.
    std::string ReadString(std::string_view Section, std::string_view Ident,
                           std::string_view Default) const;
    // Decimal, or hexadecimal after "$", "0x" or "0X"; anything else gives the default.
    int ReadInteger(std::string_view Section, std::string_view Ident, int Default) const;
    bool ReadBool(std::string_view Section, std::string_view Ident, bool Default) const;

    // Raise an Exception naming the file when the value cannot be written.
    void WriteString(std::string_view Section, std::string_view Ident, std::string_view Value);
    void WriteInteger(std::string_view Section, std::string_view Ident, int Value);
    void WriteBool(std::string_view Section, std::string_view Ident, bool Value);

private:
    std::string fileName_;
};
