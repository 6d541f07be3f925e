#pragma once
// A clock window made fresh for each test, shown, with no settings file beside the test program.

#include "app/Main.h"
#include "support/QimTest.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

#include <string>

class ClockFixture : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        DeleteFileA(SettingsPath().c_str());
        form = new TfrmMain(Application);
        form->Show();
        PumpMessages(std::chrono::milliseconds(20));
    }
    void TearDown() override
    {
        delete form;
        DeleteFileA(SettingsPath().c_str());
    }
    static std::string SettingsPath() { return ChangeFileExt(ModuleFileName(), ".INI"); }

    TfrmMain* form = nullptr;
};
