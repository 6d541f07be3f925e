// The help request opens the HTML help document shipped beside the program.
#include "app/Help.h"
#include "app/logic/Beat.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

TEST(Help, TheDocumentIsTheHelpFilesNameWithHtmlBesideTheProgram)
{
    const std::string program = ModuleFileName();
    const std::string folder = program.substr(0, program.find_last_of('\\') + 1);
    EXPECT_EQ(HelpDocumentPath("QIM.HLP"), folder + "QIM.html");
    EXPECT_EQ(HelpDocumentPath("C:\\elsewhere\\QIM.HLP"), folder + "QIM.html");
}

// The help's worked examples of Internet Time are the clock's own rule: each "協定世界時の
// h:mm:ss ... @nnn" pair in the document is what the clock shows at that universal time.
TEST(Help, TheInternetTimeExamplesAreWhatTheClockShows)
{
    const std::vector<unsigned char> bytes =
        ReadFileBytes(HelpDocumentPath("QIM.HLP"), 1u << 20);
    const std::string document(bytes.begin(), bytes.end());
    const std::regex example(Utf8(u8"協定世界時の (\\d{1,2}):(\\d\\d):(\\d\\d)[^@]*(@\\d{3})"));
    int examples = 0;
    for (auto match = std::sregex_iterator(document.begin(), document.end(), example);
         match != std::sregex_iterator(); ++match, ++examples) {
        const int beat = BeatOfUniversalTime(std::stoi((*match)[1]), std::stoi((*match)[2]),
                                             std::stoi((*match)[3]));
        EXPECT_EQ(BeatText(beat), (*match)[4].str()) << (*match)[0].str();
    }
    EXPECT_GE(examples, 2);
}
