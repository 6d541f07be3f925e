#pragma once
// A private temporary folder for files that tests make on the fly.

#include <string>
#include <string_view>
#include <vector>

// A UTF-8 path for the platform's wide-character calls.
std::wstring WidePath(const std::string& path);

// A new empty folder under the system's temporary folder, removed with everything in it at the end
// of the scope. Path() ends without a backslash. Paths are UTF-8; the suffix ends the folder's
// name (e.g. letters that code page 932 cannot hold).
class TempFolder {
public:
    explicit TempFolder(std::string_view suffix = "");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    // The full path of a name inside the folder; folders on the way are created.
    std::string File(const std::string& name) const;
    // Writes the bytes to a name inside the folder and returns its full path.
    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) const;

private:
    std::string path_;
};
