// Path parts in the system's code page: a second byte 0x5C is part of its character.
#include "support/QimTest.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

TEST(PathParts, DoubleByteNamesKeepTheirSecondByte)
{
    ASSERT_EQ(GetACP(), 932u);
    const std::string folder = Cp932(u8"C:\\ソフト\\");
    const std::string exe = folder + Cp932(u8"時計表.EXE");
    EXPECT_EQ(ExtractFileName(exe), Cp932(u8"時計表.EXE"));
    EXPECT_EQ(ExtractFileExt(exe), ".EXE");
    EXPECT_EQ(ChangeFileExt(exe, ".INI"), folder + Cp932(u8"時計表.INI"));
    EXPECT_EQ(ExtractFileName(folder + Cp932(u8"能")), Cp932(u8"能"));
}
