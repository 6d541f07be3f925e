#pragma once
// INI files, read once and written once. The file is code page 932 on every system, as earlier
// versions wrote it through the ANSI profile functions on a Japanese system, unless the user saved
// it as UTF-16 with a byte-order mark, which the profile functions also read and write; names and
// values are the program's UTF-8 text.
//
// The file is read at the first question and every answer comes from that copy. Writes change the
// copy; UpdateFile puts it into the file in one step.

#include "toolkit/Classes.h"

#include <string>
#include <string_view>
#include <vector>

class TIniFile : public TObject {
public:
    // A reader that can do without the file (one that reads ahead) need not wait while another
    // program holds it locked.
    enum TLockWait { lwWait, lwNoWait };
    explicit TIniFile(std::string FileName, TLockWait LockWait = lwWait)
        : fileName_(std::move(FileName)), lockWait_(LockWait)
    {
    }

    const std::string& FileName() const { return fileName_; }

    // At most 2047 bytes of the file's text; a key that is present with an empty value gives the
    // empty text. A file that cannot be read gives the default. The first read removes what a
    // replacement cut short by the end of its process left beside the file
    // (RemoveReplaceLeftovers).
    std::string ReadString(std::string_view Section, std::string_view Ident,
                           std::string_view Default) const;
    // Decimal, or hexadecimal after "$", "0x" or "0X"; anything else gives the default.
    int ReadInteger(std::string_view Section, std::string_view Ident, int Default) const;
    bool ReadBool(std::string_view Section, std::string_view Ident, bool Default) const;

    void WriteString(std::string_view Section, std::string_view Ident, std::string_view Value);
    void WriteInteger(std::string_view Section, std::string_view Ident, int Value);
    void WriteBool(std::string_view Section, std::string_view Ident, bool Value);

    // Text that the file's encoding may not hold (a face name, a path): the key keeps what the
    // encoding can hold, as ever, and a key beside it named Ident + "_UTF8" keeps the exact text,
    // escaped (EscapeIniBytes); it counts only while it agrees with the key, so a value that an
    // older version wrote since wins.
    std::string ReadText(std::string_view Section, std::string_view Ident,
                         std::string_view Default) const;
    void WriteText(std::string_view Section, std::string_view Ident, std::string_view Value);

    // The names of the file's sections in file order, as written (a name may come twice).
    std::vector<std::string> SectionNames() const;
    // Removes every section of that name with all its lines.
    void EraseSection(std::string_view Section);

    // The file is there but could not be read (held locked past a short wait, refused, or left by
    // a replace cut short under a name it cannot be moved back from): its values are the
    // defaults, and UpdateFile does not write them over it.
    bool ReadFailed() const;

    // Puts the changes into the file: the whole new text into a new file beside it, then that
    // file in its place. On any failure the file keeps its old bytes and an Exception naming it
    // is raised. A folder that takes no new file leaves the file to be rewritten in place.
    void UpdateFile();

private:
    void Load() const;
    // The file's own bytes for UTF-8 text, and back.
    std::string Encode(std::string_view Text) const;
    std::string Decode(std::string_view Bytes) const;

    std::string fileName_;
    TLockWait lockWait_;
    mutable bool loaded_ = false;
    mutable bool unreadable_ = false;
    mutable bool utf16_ = false;
    // Code page 932 bytes, or UTF-8 for a UTF-16 file.
    mutable std::string text_;
    bool changed_ = false;
};
