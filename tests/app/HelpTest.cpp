// The help request opens the HTML help document shipped beside the program.
#include "app/Help.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

TEST(Help, TheDocumentIsTheHelpFilesNameWithHtmlBesideTheProgram)
{
    const std::string program = ModuleFileName();
    const std::string folder = program.substr(0, program.find_last_of('\\') + 1);
    EXPECT_EQ(HelpDocumentPath("QIM.HLP"), folder + "QIM.html");
    EXPECT_EQ(HelpDocumentPath("C:\\elsewhere\\QIM.HLP"), folder + "QIM.html");
}
