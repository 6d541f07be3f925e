// Entry point of qim_tests, the in-process tests that run on the Win32 API under Wine.
#include "controls/FontNameComboBox.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv)
{
    // A crash must end the process with an error code, never wait on an error box.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    testing::InitGoogleTest(&argc, argv);
    // As the program does at start: the font catalogue of the screen and the current printer.
    try {
        BuildFontNameList();
    } catch (const Exception& error) {
        std::fprintf(stderr, "font catalogue: %s\n", error.what());
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    FreeFontNameList();
    return result;
}
