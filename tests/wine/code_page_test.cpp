// The code page a run of the tests was meant to have: the runs under other
// code pages set VOVAV_EXPECT_ACP, so that a locale the system does not give
// fails loudly instead of repeating the default run.
#include <gtest/gtest.h>
#include <windows.h>
#include <stdlib.h>

TEST(CodePage, TheRunHasTheCodePageItAskedFor) {
    const char* expected = getenv("VOVAV_EXPECT_ACP");
    if (!expected) GTEST_SKIP() << "no code page asked for";
    EXPECT_EQ((UINT)atoi(expected), GetACP());
}
