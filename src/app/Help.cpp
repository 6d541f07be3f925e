/*
 * Opens the HTML help through the shell, with its path worked out anew at each request.
 */
#include "app/Help.h"

#include "toolkit/Forms.h"
#include "toolkit/SysUtils.h"

#include <shellapi.h>

std::string HelpDocumentPath(const std::string& HelpFile)
{
    const std::string program = ModuleFileName();
    // Cutting only the file name off leaves the separator at the end, so the new name is appended
    // directly; any folder in HelpFile is dropped.
    const std::string folder = program.substr(0, program.size() - ExtractFileName(program).size());
    return folder + ChangeFileExt(ExtractFileName(HelpFile), ".html");
}

bool ShowHelpDocument(UINT, ULONG_PTR, bool& CallHelp)
{
    CallHelp = false;
    const std::string document = HelpDocumentPath(Application->HelpFile());
    TForm* owner = Application->MainForm();
    HWND window = owner && owner->HandleAllocated() ? owner->Handle() : Application->Handle();
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(window, L"open", Wide(document).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success only by a value above 32.
    if (result <= 32)
        throw Exception(FormatMessageText(Utf8(u8"ヘルプ %s を開けません"), document));
    return true;
}
