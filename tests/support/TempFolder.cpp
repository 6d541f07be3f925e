/*
 * Makes a uniquely named folder on construction, hands out paths inside it and deletes the tree on
 * destruction. Paths are kept as UTF-8 strings and turned into native paths just before each file
 * system call.
 */
#include "support/TempFolder.h"

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

// Paths are UTF-8, as in the program; the library's narrow paths would be the ANSI code page.
// (The end-to-end tests use this folder too, without the toolkit's conversions.)
std::filesystem::path NativePath(const std::string& path)
{
    return std::filesystem::path(reinterpret_cast<const char8_t*>(path.c_str()));
}

} // namespace

std::wstring WidePath(const std::string& path)
{
    return NativePath(path).wstring();
}

TempFolder::TempFolder(std::string_view suffix)
{
    static std::atomic<int> counter{0};
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    const std::u8string folder = std::filesystem::path(temp).u8string();
    // The process id, tick count and counter keep concurrent processes and several folders of one
    // process apart. GetTempPathW ends its result with a backslash, so none is added here.
    path_ = std::string(folder.begin(), folder.end()) + "qim-test-" +
            std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount()) + "-" +
            std::to_string(++counter) + std::string(suffix);
    std::filesystem::remove_all(NativePath(path_));
    if (!CreateDirectoryW(NativePath(path_).c_str(), nullptr))
        throw std::runtime_error("cannot create " + path_);
}

TempFolder::~TempFolder()
{
    // With an error code the removal reports failure without throwing, which a destructor must not
    // do; a file still open can leave part of the folder behind.
    std::error_code ignored;
    std::filesystem::remove_all(NativePath(path_), ignored);
}

std::string TempFolder::File(const std::string& name) const
{
    const std::string path = path_ + "\\" + name;
    // For the name "a\b.txt" this creates the subfolder "a"; for a plain name it is the folder
    // itself, which already exists.
    const size_t folder = path.find_last_of('\\');
    std::filesystem::create_directories(NativePath(path.substr(0, folder)));
    return path;
}

std::string TempFolder::Write(const std::string& name,
                              const std::vector<unsigned char>& bytes) const
{
    const std::string path = File(name);
    std::ofstream file(NativePath(path), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
    return path;
}
