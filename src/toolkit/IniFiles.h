#pragma once
// INI files, one key at a time. The file is code page 932 on every system, as earlier versions
// wrote it through the ANSI profile functions on a Japanese system; names and values are the
// program's UTF-8 text.

#include "toolkit/Classes.h"

#include <string>
#include <string_view>

class TIniFile : public TObject {
public:
    explicit TIniFile(std::string FileName) : fileName_(std::move(FileName)) {}

    const std::string& FileName() const { return fileName_; }

    // At most 2047 bytes of the file's text; a key that is present with an empty value gives the
    // empty text. A file that cannot be read gives the default.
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
    // The file's bytes; none when it does not exist.
    std::string Contents() const;

    std::string fileName_;
};
