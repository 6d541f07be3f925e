// QIM.EXE as a file: what Windows reads before the program runs. The import table names only known
// system DLLs (Windows loads those from the system folder whatever lies beside the program), and
// the image keeps address space layout randomisation with high entropy and data execution
// prevention.
#include "support/QimTest.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace {

// Parses the bytes of a 64-bit executable held in memory, so the test below can check the
// program's headers and imports without loading it. Headers validates the file and the other steps
// build on it. ImportedDlls walks the import table, using Offset to turn the addresses stored in
// the image into positions in the file and At to view a structure there. The pointers handed out
// point into bytes_, so they last only as long as the object.
class PortableExecutable {
public:
    explicit PortableExecutable(std::vector<unsigned char> Bytes) : bytes_(std::move(Bytes)) {}

    const IMAGE_NT_HEADERS64* Headers() const
    {
        const auto* dos = At<IMAGE_DOS_HEADER>(0);
        if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE)
            return nullptr;
        const auto* nt = At<IMAGE_NT_HEADERS64>(static_cast<size_t>(dos->e_lfanew));
        // The magic number is checked because a 32-bit image lays out its optional header
        // differently, and its fields would be misread through this type.
        return nt && nt->Signature == IMAGE_NT_SIGNATURE &&
                       nt->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC
                   ? nt
                   : nullptr;
    }

    // The names of the DLLs in the import table, in lower case.
    std::vector<std::string> ImportedDlls() const
    {
        std::vector<std::string> names;
        const IMAGE_NT_HEADERS64* nt = Headers();
        if (!nt)
            return names;
        const IMAGE_DATA_DIRECTORY& directory =
            nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        // Offset gives 0 when no section holds the table, which skips the loop and leaves the list
        // empty. Descriptors lie back to back, so the file offset can simply advance.
        for (size_t offset = Offset(directory.VirtualAddress); offset != 0;
             offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
            const auto* entry = At<IMAGE_IMPORT_DESCRIPTOR>(offset);
            // A descriptor filled with zeros ends the table; its zero Name is the sign looked for.
            if (!entry || entry->Name == 0)
                break;
            const size_t name = Offset(entry->Name);
            if (name == 0)
                break;
            std::string text(reinterpret_cast<const char*>(bytes_.data() + name));
            // Import names may come in any mix of cases, while the test compares them with
            // lower-case names. The unsigned char parameter keeps negative values away from
            // tolower.
            std::transform(text.begin(), text.end(), text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            names.push_back(text);
        }
        return names;
    }

private:
    template <class T>
    const T* At(size_t offset) const
    {
        return offset + sizeof(T) <= bytes_.size()
                   ? reinterpret_cast<const T*>(bytes_.data() + offset)
                   : nullptr;
    }
    // The file offset of a virtual address, through the section that holds it; 0 if none does.
    size_t Offset(DWORD address) const
    {
        // Not checked for null here: ImportedDlls, the only caller, has already done so.
        const IMAGE_NT_HEADERS64* nt = Headers();
        // The section table follows the optional header, whose size the file itself states. With
        // e_lfanew 256 and a size of 240 it starts at 256 + 24 + 240 = 520.
        const size_t first = static_cast<size_t>(At<IMAGE_DOS_HEADER>(0)->e_lfanew) +
                             offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                             nt->FileHeader.SizeOfOptionalHeader;
        for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
            const auto* section =
                At<IMAGE_SECTION_HEADER>(first + i * sizeof(IMAGE_SECTION_HEADER));
            // Address 0x3010 in a section at 0x3000 with raw data at 0x1A00 gives 0x1A10. The raw
            // size is the limit because addresses past it have no bytes in the file.
            if (section && address >= section->VirtualAddress &&
                address < section->VirtualAddress + section->SizeOfRawData)
                return address - section->VirtualAddress + section->PointerToRawData;
        }
        return 0;
    }

    std::vector<unsigned char> bytes_;
};

} // namespace

TEST(ProgramFile, ImportsOnlyKnownSystemDllsAndKeepsAslrAndDep)
{
    const std::string self = ModuleFileName();
    // Swaps the test program's own file name for QIM.EXE, so both must lie in the same folder.
    const std::string exe = self.substr(0, self.size() - ExtractFileName(self).size()) + "QIM.EXE";
    const PortableExecutable program(ReadFileBytes(exe, 64ull << 20));
    const IMAGE_NT_HEADERS64* nt = program.Headers();
    ASSERT_NE(nt, nullptr) << exe;
    const WORD flags = nt->OptionalHeader.DllCharacteristics;
    EXPECT_TRUE(flags & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
    EXPECT_TRUE(flags & IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA);
    EXPECT_TRUE(flags & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);
    // Without relocations Windows could not move the image, whatever the flags above say.
    EXPECT_FALSE(nt->FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED);

    // Windows' known DLLs (HKLM\System\CurrentControlSet\Control\Session Manager\KnownDLLs).
    const std::set<std::string> known{"advapi32.dll", "comdlg32.dll", "gdi32.dll",    "gdiplus.dll",
                                      "imagehlp.dll", "imm32.dll",    "kernel32.dll", "msvcrt.dll",
                                      "ole32.dll",    "oleaut32.dll", "psapi.dll",    "rpcrt4.dll",
                                      "sechost.dll",  "setupapi.dll", "shcore.dll",   "shell32.dll",
                                      "shlwapi.dll",  "user32.dll",   "ws2_32.dll"};
    const std::vector<std::string> imported = program.ImportedDlls();
    // An unreadable table also gives an empty list, and the loop below would then pass without
    // checking anything.
    EXPECT_FALSE(imported.empty());
    for (const std::string& name : imported)
        EXPECT_TRUE(known.contains(name)) << name << " is not a known system DLL";
}
