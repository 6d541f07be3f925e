#pragma once
// Exceptions and text: the failure types of the toolkit and the one place where text changes
// encoding. The program keeps its text as UTF-8 in std::string (the sources' own encoding, so
// literals and types stay as they are); the platform is called with UTF-16 and the settings file
// holds code page 932. Nothing goes through the system's ANSI code page, which differs by system.

#include <exception>
#include <string>
#include <string_view>
#include <vector>

// Base of every failure the toolkit and the program raise. The message is UTF-8 text.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A value cannot be converted or assigned ("Cannot assign a TFont to a TShadow").
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// An operation that the object's state does not allow.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// A Win32 call failed; the message carries the system's own text for the error code.
class EOSError : public Exception {
public:
    EOSError(std::string message, unsigned long code) : Exception(std::move(message)), code_(code)
    {
    }
    unsigned long ErrorCode() const noexcept { return code_; }

private:
    unsigned long code_;
};

// The system's own text for an error code ("error 5" where it has none).
std::string SysErrorMessage(unsigned long code);
// Raises EOSError for GetLastError(), naming the call that failed.
[[noreturn]] void RaiseLastOSError(std::string_view call);

// A UTF-8 literal (the program's Japanese captions and messages) as the program's text.
std::string Utf8(std::u8string_view text);
// The program's text for the platform's wide-character calls, and back. An unpaired surrogate of a
// wide text survives the round trip (see Utf8FromUtf16); malformed UTF-8 becomes U+FFFD rather
// than failing.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
// The settings file's encoding. A character code page 932 cannot hold becomes "?", as the
// platform's own conversion would make it.
std::string ToCp932(std::string_view utf8);
std::string FromCp932(std::string_view cp932);

// "%s" in the pattern replaced by the argument; the only formatting the program's messages need.
std::string FormatMessageText(std::string_view pattern, std::string_view argument);

// File-name parts: a folder ends at the last "\" or ":" (in UTF-8 never part of another
// character).
std::string ExtractFileName(std::string_view path);
std::string ExtractFileExt(std::string_view path);
std::string ChangeFileExt(std::string_view path, std::string_view extension);
bool FileExists(const std::string& path);
// The whole file; raises EOSError when it cannot be read and Exception when it is larger than
// maxBytes.
std::vector<unsigned char> ReadFileBytes(const std::string& path, unsigned long long maxBytes);
// Replaces the file's content, creating it if needed, flushed to the disk; raises EOSError when it
// cannot, with the old content put back where the file could be read.
void WriteFileBytes(const std::string& path, std::string_view bytes);
// Replaces the file whole in one step, creating it if needed: the bytes go to a new file in the
// same folder, flushed to the disk, which then takes the file's place (keeping its attributes,
// security and creation time). On failure the file keeps its old bytes, no new file is left and
// EOSError is raised. A read-only file is refused. Where the folder takes no new file but the file
// itself is writable, the file is rewritten in place (WriteFileBytes), and so is a file whose
// replacement the platform still refuses after a short wait (another program holds it open
// without delete sharing, a share without the operation, a path too long for the backup's name).
void ReplaceFileBytes(const std::string& path, std::string_view bytes);
// What a replacement of the file by a process that has ended since left beside it: its new files
// are removed, and the latest new file beside the old file's backup (one that was whole before the
// replace or the in-place write began) takes the file's place, whether the file is missing or
// part-written; where the file is missing and there is no such new file, the latest backup takes
// it (PlanReplaceLeftovers). Where none can be moved, they stay for the next time and EOSError is
// raised: the settings are there but cannot be read. Files of running processes and every other
// file stay as they are.
void RemoveReplaceLeftovers(const std::string& path);

std::string ModuleFileName();
// A path made absolute (against the current folder), of any length: the buffer is sized from the
// platform's first answer. The path as it was if the platform refuses it.
std::wstring FullPathName(const std::wstring& path);
// The path in a form code page 932 can hold, for the settings file: the path itself when it can,
// else its short (8.3) form, which is ASCII, when the volume keeps one; else the path as it is.
std::string Cp932SafePath(const std::string& path);

// Every entry from Win32 into C++ (window procedures, enumeration and timer callbacks, thread
// completions) runs its work through Guarded, so that no exception crosses a Win32 frame: a failure
// goes to the handler the application installs (its default error handler).
using TCallbackExceptionHandler = void (*)(std::exception_ptr);
void SetCallbackExceptionHandler(TCallbackExceptionHandler handler);
// Hands the exception being handled to the installed handler; call it inside a catch block.
void HandleCallbackException() noexcept;

template <class R, class F>
R Guarded(R fallback, F&& work) noexcept
{
    try {
        return work();
    } catch (...) {
        HandleCallbackException();
        return fallback;
    }
}
