#include "toolkit/SysUtils.h"

#include "toolkit/Handles.h"
#include "toolkit/logic/DbcsText.h"

#include <windows.h>

#include <vector>

void RaiseLastOSError(std::string_view call)
{
    const DWORD code = GetLastError();
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message(call);
    message += ": ";
    if (length != 0 && text != nullptr) {
        std::string_view body(text, length);
        while (!body.empty() && (body.back() == '\n' || body.back() == '\r'))
            body.remove_suffix(1);
        message += body;
    } else {
        message += "error " + std::to_string(code);
    }
    LocalFree(text);
    throw EOSError(std::move(message), code);
}

std::string Ansi(std::u8string_view utf8)
{
    if (utf8.empty())
        return {};
    const char* bytes = reinterpret_cast<const char*>(utf8.data());
    const int size = static_cast<int>(utf8.size());
    const int wideLength = MultiByteToWideChar(CP_UTF8, 0, bytes, size, nullptr, 0);
    std::vector<wchar_t> wide(static_cast<size_t>(wideLength));
    MultiByteToWideChar(CP_UTF8, 0, bytes, size, wide.data(), wideLength);
    const int ansiLength =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(ansiLength), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, ansi.data(), ansiLength, nullptr,
                        nullptr);
    return ansi;
}

std::string FormatMessageText(std::string_view pattern, std::string_view argument)
{
    std::string text(pattern);
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, argument);
    return text;
}

bool IsLeadByte(unsigned char byte)
{
    return IsDBCSLeadByte(byte) != FALSE;
}

std::string ExtractFileName(std::string_view path)
{
    return std::string(path.substr(FileNameStart(path, IsLeadByte)));
}

std::string ExtractFileExt(std::string_view path)
{
    return std::string(path.substr(ExtensionStart(path, IsLeadByte)));
}

std::string ChangeFileExt(std::string_view path, std::string_view extension)
{
    std::string result(path.substr(0, ExtensionStart(path, IsLeadByte)));
    result += extension;
    return result;
}

bool FileExists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<unsigned char> ReadFileBytes(const std::string& path, unsigned long long maxBytes)
{
    const KernelHandle file(CreateFileA(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file)
        RaiseLastOSError("CreateFileA");
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size))
        RaiseLastOSError("GetFileSizeEx");
    if (static_cast<unsigned long long>(size.QuadPart) > maxBytes)
        throw Exception(path + ": file too large (" + std::to_string(size.QuadPart) + " bytes)");
    std::vector<unsigned char> bytes(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                      &read, nullptr))
            RaiseLastOSError("ReadFile");
        if (read == 0)
            break;
        done += read;
    }
    // The file may have shrunk since its size was taken; readers then see the cut.
    bytes.resize(done);
    return bytes;
}

std::string ModuleFileName()
{
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            RaiseLastOSError("GetModuleFileNameA");
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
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
