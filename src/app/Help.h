#pragma once
// The program's help: the application's help file names a WinHelp file, which current Windows has
// no viewer for, so the same help ships as an HTML document of the same name beside the program
// and is opened with the shell.

#include <windows.h>

#include <string>

// The help document for the application's help file: its name with ".html", beside the program.
std::string HelpDocumentPath(const std::string& HelpFile);

// The application's help handler: opens the help document for any help request.
bool ShowHelpDocument(UINT Command, ULONG_PTR Data, bool& CallHelp);
