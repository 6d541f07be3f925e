#include "toolkit/SysUtils.h"

#include "toolkit/Handles.h"
#include "toolkit/logic/DbcsText.h"
#include "toolkit/logic/ReplaceLeftovers.h"
#include "toolkit/logic/Utf8Text.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <vector>

std::string SysErrorMessage(unsigned long code)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message;
    if (length != 0 && text != nullptr) {
        std::wstring_view body(text, length);
        while (!body.empty() && (body.back() == L'\n' || body.back() == L'\r'))
            body.remove_suffix(1);
        message = Utf8(body);
    } else {
        message = "error " + std::to_string(code);
    }
    LocalFree(text);
    return message;
}

void RaiseLastOSError(std::string_view call)
{
    const DWORD code = GetLastError();
    throw EOSError(std::string(call) + ": " + SysErrorMessage(code), code);
}

namespace {

constexpr UINT Cp932 = 932;

std::wstring ToWide(UINT codePage, std::string_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string FromWide(UINT codePage, std::wstring_view wide)
{
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

// UTF-8 never has "\\", ":" or "." inside another character.
bool NoLeadBytes(unsigned char)
{
    return false;
}

} // namespace

std::string Utf8(std::u8string_view text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// Not through the system's UTF-8 code page, which turns an unpaired surrogate of a file name into
// U+FFFD: such a name would come back as another file's.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring Wide(std::string_view utf8)
{
    const std::u16string wide = Utf16FromUtf8(utf8);
    return std::wstring(wide.begin(), wide.end());
}

std::string Utf8(std::wstring_view wide)
{
    return Utf8FromUtf16(std::u16string(wide.begin(), wide.end()));
}

std::string ToCp932(std::string_view utf8)
{
    return FromWide(Cp932, Wide(utf8));
}

std::string FromCp932(std::string_view cp932)
{
    return Utf8(ToWide(Cp932, cp932));
}

std::string FormatMessageText(std::string_view pattern, std::string_view argument)
{
    std::string text(pattern);
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, argument);
    return text;
}

std::string ExtractFileName(std::string_view path)
{
    return std::string(path.substr(FileNameStart(path, NoLeadBytes)));
}

std::string ExtractFileExt(std::string_view path)
{
    return std::string(path.substr(ExtensionStart(path, NoLeadBytes)));
}

std::string ChangeFileExt(std::string_view path, std::string_view extension)
{
    std::string result(path.substr(0, ExtensionStart(path, NoLeadBytes)));
    result += extension;
    return result;
}

bool FileExists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// Reads from the file's current position into the buffer until it is full or the file ends;
// returns the bytes read. Raises EOSError when a read fails.
size_t ReadUpTo(HANDLE file, void* buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        DWORD read = 0;
        if (!ReadFile(file, static_cast<char*>(buffer) + done,
                      static_cast<DWORD>(std::min<size_t>(size - done, 1u << 24)), &read, nullptr))
            RaiseLastOSError("ReadFile");
        if (read == 0)
            break;
        done += read;
    }
    return done;
}

} // namespace

std::vector<unsigned char> ReadFileBytes(const std::string& path, unsigned long long maxBytes)
{
    const KernelHandle file(CreateFileW(
        Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file)
        RaiseLastOSError("CreateFileW");
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size))
        RaiseLastOSError("GetFileSizeEx");
    if (static_cast<unsigned long long>(size.QuadPart) > maxBytes)
        throw Exception(path + ": file too large (" + std::to_string(size.QuadPart) + " bytes)");
    std::vector<unsigned char> bytes(static_cast<size_t>(size.QuadPart));
    // The file may have shrunk since its size was taken; readers then see the cut.
    bytes.resize(ReadUpTo(file.Get(), bytes.data(), bytes.size()));
    return bytes;
}

namespace {

// A replacement refused for a moment (a virus scanner or an indexer holds the file) is tried again
// within about half a second.
constexpr int ReplaceAttempts = 5;
constexpr DWORD ReplaceRetryMilliseconds = 100;

// A new file beside another, named after it; deleted again unless Kept.
class NewFileBeside {
public:
    explicit NewFileBeside(const std::wstring& path)
    {
        const std::wstring stem = path + L"." + std::to_wstring(GetCurrentProcessId()) + L".";
        for (int attempt = 0;; ++attempt) {
            name_ = stem + std::to_wstring(attempt) + L".new";
            file_ = KernelHandle(CreateFileW(name_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
            if (file_ || GetLastError() != ERROR_FILE_EXISTS || attempt == 99)
                break;
        }
        if (!file_)
            name_.clear();
    }
    ~NewFileBeside()
    {
        file_ = KernelHandle();
        if (!name_.empty() && !kept_)
            DeleteFileW(name_.c_str());
    }
    NewFileBeside(const NewFileBeside&) = delete;
    NewFileBeside& operator=(const NewFileBeside&) = delete;

    explicit operator bool() const { return static_cast<bool>(file_); }
    const std::wstring& Name() const { return name_; }
    HANDLE Handle() const { return file_.Get(); }
    void Close() { file_ = KernelHandle(); }
    void Keep() { kept_ = true; }

private:
    std::wstring name_;
    KernelHandle file_;
    bool kept_ = false;
};

void WriteAll(HANDLE file, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr))
            RaiseLastOSError("WriteFile");
        done += written;
    }
}

// The old bytes of a file about to be rewritten in place, to put back if the write fails: none
// where the file cannot be read or is beyond what is worth holding in memory.
constexpr LONGLONG MaxBytesKept = 64ll << 20;

std::optional<std::string> ReadWhole(HANDLE file)
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart > MaxBytesKept)
        return std::nullopt;
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    try {
        if (ReadUpTo(file, bytes.data(), bytes.size()) != bytes.size())
            return std::nullopt;
    } catch (const EOSError&) {
        return std::nullopt;
    }
    return bytes;
}

void WriteWhole(HANDLE file, std::string_view bytes)
{
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
        RaiseLastOSError("SetFilePointerEx");
    WriteAll(file, bytes);
    if (!SetEndOfFile(file))
        RaiseLastOSError("SetEndOfFile");
    if (!FlushFileBuffers(file))
        RaiseLastOSError("FlushFileBuffers");
}

} // namespace

void WriteFileBytes(const std::string& path, std::string_view bytes)
{
    // Opened and cut to length rather than created anew: CREATE_ALWAYS refuses a file the user
    // hid or marked as a system file, and would drop those attributes. Read as well where that is
    // allowed: a write that fails part way (a full disk) would leave the new bytes' beginning over
    // the old ones' end, so the old bytes go back then.
    const std::wstring name = Wide(path);
    const auto open = [&](DWORD access) {
        return KernelHandle(CreateFileW(name.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    };
    KernelHandle file = open(GENERIC_READ | GENERIC_WRITE);
    if (!file &&
        (GetLastError() == ERROR_ACCESS_DENIED || GetLastError() == ERROR_SHARING_VIOLATION))
        file = open(GENERIC_WRITE);
    if (!file)
        RaiseLastOSError("CreateFileW");
    const std::optional<std::string> old = ReadWhole(file.Get());
    try {
        WriteWhole(file.Get(), bytes);
    } catch (const EOSError&) {
        if (old) {
            try {
                WriteWhole(file.Get(), *old);
            } catch (const EOSError&) {
                // What the failed write left stays; the first failure is the one reported.
            }
        }
        throw;
    }
}

void ReplaceFileBytes(const std::string& path, std::string_view bytes)
{
    const std::wstring full = FullPathName(Wide(path));
    const DWORD attributes = GetFileAttributesW(full.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        SetLastError(ERROR_ACCESS_DENIED);
        RaiseLastOSError("ReplaceFileW");
    }
    NewFileBeside replacement(full);
    if (!replacement) {
        // A file shared for writing in a folder that takes no new file: better rewritten in
        // place than not saved at all.
        if (exists && GetLastError() == ERROR_ACCESS_DENIED)
            return WriteFileBytes(path, bytes);
        RaiseLastOSError("CreateFileW");
    }
    WriteAll(replacement.Handle(), bytes);
    if (!FlushFileBuffers(replacement.Handle()))
        RaiseLastOSError("FlushFileBuffers");
    replacement.Close();
    if (!exists) {
        if (!MoveFileExW(replacement.Name().c_str(), full.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            RaiseLastOSError("MoveFileExW");
        replacement.Keep();
        return;
    }
    // ReplaceFileW keeps these attributes on Windows but not everywhere (Wine): given beforehand.
    constexpr DWORD Kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (attributes & Kept)
        SetFileAttributesW(replacement.Name().c_str(), attributes & Kept);
    // With a backup name the old file is never gone: if the new one cannot take its place, the
    // old one is either still there or under the backup name, and goes back.
    const std::wstring backup = replacement.Name() + L".old";
    const auto present = [](const std::wstring& name) {
        return GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    DWORD refusal = ERROR_SUCCESS;
    for (int attempt = 0; attempt < ReplaceAttempts; ++attempt) {
        if (attempt > 0)
            Sleep(ReplaceRetryMilliseconds);
        if (ReplaceFileW(full.c_str(), replacement.Name().c_str(), backup.c_str(), 0, nullptr,
                         nullptr)) {
            replacement.Keep();
            DeleteFileW(backup.c_str());
            return;
        }
        refusal = GetLastError();
        if (!present(full) && present(backup))
            MoveFileExW(backup.c_str(), full.c_str(), MOVEFILE_WRITE_THROUGH);
        if (!present(replacement.Name()))
            break;
    }
    // Refused for good: rewritten in place, as the per-key writer of earlier versions did it,
    // rather than not saved at all. Beside the whole new file, a backup (the old file where the
    // replace moved it and it could not go back, else a copy of it) tells the next start after a
    // kill part way that the new file, not what the write left, holds the settings
    // (RemoveReplaceLeftovers).
    if (!present(backup))
        CopyFileW(full.c_str(), backup.c_str(), TRUE);
    const bool created = !present(full);
    try {
        WriteFileBytes(path, bytes);
    } catch (const EOSError&) {
        // The backup goes back over what the write left. Where it cannot and the old file could
        // not go back either, the backup is all that is left of it: it stays, with no
        // part-written file before it, for the next start to put back.
        if (present(backup) &&
            !MoveFileExW(backup.c_str(), full.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) &&
            created)
            DeleteFileW(full.c_str());
        SetLastError(refusal);
        RaiseLastOSError("ReplaceFileW");
    }
    // A whole file stands in the old one's place: its backup is no longer needed.
    DeleteFileW(backup.c_str());
}

namespace {

using SearchHandle = detail::OwnedHandle<HANDLE, FindClose, false>;

bool ProcessEnded(DWORD id)
{
    const KernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, id));
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER;
    return WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0;
}

} // namespace

void RemoveReplaceLeftovers(const std::string& path)
{
    const std::wstring full = FullPathName(Wide(path));
    const std::size_t nameStart = full.find_last_of(L"\\/:") + 1;
    const std::wstring folder = full.substr(0, nameStart);
    const std::wstring name = full.substr(nameStart);
    if (name.empty())
        return;
    std::vector<std::wstring> paths;
    std::vector<std::string> names;
    std::vector<ReplaceLeftoverFile> leftovers;
    WIN32_FIND_DATAW entry{};
    const HANDLE first = FindFirstFileW((full + L".*.new*").c_str(), &entry);
    if (first == INVALID_HANDLE_VALUE)
        return;
    const SearchHandle search(first);
    do {
        const std::wstring_view found(entry.cFileName);
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || found.size() <= name.size() ||
            CompareStringOrdinal(found.data(), static_cast<int>(name.size()), name.data(),
                                 static_cast<int>(name.size()), TRUE) != CSTR_EQUAL)
            continue;
        std::string after = Utf8(found.substr(name.size()));
        const auto leftover = ParseReplaceLeftover(after);
        // This process has no replacement under way while it reads: a file with its ID is left
        // by an earlier process that had the same ID.
        if (leftover &&
            (leftover->Process == GetCurrentProcessId() || ProcessEnded(leftover->Process))) {
            paths.push_back(folder + std::wstring(found));
            names.push_back(std::move(after));
            leftovers.push_back({{}, (std::uint64_t{entry.ftLastWriteTime.dwHighDateTime} << 32) |
                                         entry.ftLastWriteTime.dwLowDateTime});
        }
    } while (FindNextFileW(search.Get(), &entry));
    for (std::size_t i = 0; i < leftovers.size(); ++i)
        leftovers[i].AfterFileName = names[i];

    // Only a file that is not there counts as missing. What cannot be put back (a scanner holds
    // it) stays for the next start.
    const bool present = GetFileAttributesW(full.c_str()) != INVALID_FILE_ATTRIBUTES ||
                         GetLastError() != ERROR_FILE_NOT_FOUND;
    const ReplaceLeftoverPlan plan = PlanReplaceLeftovers(present, leftovers);
    const bool restored = plan.Restore.empty() ||
                          std::any_of(plan.Restore.begin(), plan.Restore.end(), [&](std::size_t i) {
                              return MoveFileExW(paths[i].c_str(), full.c_str(),
                                                 MOVEFILE_REPLACE_EXISTING |
                                                     MOVEFILE_WRITE_THROUGH);
                          });
    const DWORD refusal = GetLastError();
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (restored || std::find(plan.Keep.begin(), plan.Keep.end(), i) == plan.Keep.end())
            DeleteFileW(paths[i].c_str());
    if (!restored) {
        SetLastError(refusal);
        RaiseLastOSError("MoveFileExW");
    }
}

std::string ModuleFileName()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            RaiseLastOSError("GetModuleFileNameW");
        if (length < path.size()) {
            path.resize(length);
            return Utf8(path);
        }
        path.resize(path.size() * 2);
    }
}

namespace {

// Calls a platform function that fills a buffer and answers the size it needs when the buffer is
// too small (including the terminating null) or the length it wrote (without it): asks once for
// the size, then fills a buffer of that size, again if the answer grew meanwhile.
template <class Call>
std::wstring SizedFromFirstCall(Call call)
{
    std::wstring buffer;
    DWORD size = call(nullptr, 0);
    while (size > 0) {
        buffer.assign(size, L'\0');
        const DWORD written = call(buffer.data(), size);
        if (written == 0)
            break;
        if (written < size) {
            buffer.resize(written);
            return buffer;
        }
        if (written == size) // cannot be: a size that fits is answered with less
            break;
        size = written;
    }
    return {};
}

} // namespace

std::wstring FullPathName(const std::wstring& path)
{
    std::wstring full = SizedFromFirstCall([&](wchar_t* buffer, DWORD size) {
        return GetFullPathNameW(path.c_str(), size, buffer, nullptr);
    });
    return full.empty() ? path : full;
}

std::string Cp932SafePath(const std::string& path)
{
    if (FromCp932(ToCp932(path)) == path)
        return path;
    const std::wstring wide = Wide(path);
    const std::wstring shortPath = SizedFromFirstCall(
        [&](wchar_t* buffer, DWORD size) { return GetShortPathNameW(wide.c_str(), buffer, size); });
    if (shortPath.empty())
        return path;
    const std::string result = Utf8(shortPath);
    return FromCp932(ToCp932(result)) == result ? result : path;
}

namespace {
TCallbackExceptionHandler callbackExceptionHandler = nullptr;
}

void SetCallbackExceptionHandler(TCallbackExceptionHandler handler)
{
    callbackExceptionHandler = handler;
}

void HandleCallbackException() noexcept
{
    try {
        if (callbackExceptionHandler)
            callbackExceptionHandler(std::current_exception());
    } catch (...) {
        // The error handler itself failed; there is nobody left to tell.
    }
}
