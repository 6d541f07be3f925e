// Libraries loaded on the first call: the function comes from the library, and a missing library
// or function is an error the caller sees, never a call through a null pointer.
#include "toolkit/OnDemand.h"
#include "toolkit/SysUtils.h"

#include <gtest/gtest.h>

namespace {

using TickCount = decltype(&GetTickCount64);

TEST(OnDemandLibrary, LoadsOnTheFirstCallAndGivesTheLibrarysFunction)
{
    TOnDemandLibrary kernel("kernel32.dll");
    EXPECT_FALSE(kernel.Loaded());
    const TickCount tickCount = kernel.Function<TickCount>("GetTickCount64");
    EXPECT_TRUE(kernel.Loaded());
    EXPECT_EQ(reinterpret_cast<void*>(tickCount),
              reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"),
                                                     "GetTickCount64")));
    EXPECT_GT(tickCount(), 0u);
}

TEST(OnDemandLibrary, MissingLibraryOrFunctionRaises)
{
    const struct {
        const char* library;
        const char* function;
    } cases[] = {
        {"qim-no-such-library.dll", "GetTickCount64"},
        {"kernel32.dll", "QimNoSuchFunction"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.library) + " " + c.function);
        TOnDemandLibrary library(c.library);
        EXPECT_THROW(library.Function<TickCount>(c.function), EOSError);
    }
}

} // namespace
