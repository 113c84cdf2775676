// The Wine test program: GoogleTest with the engine loaded as a host loads it.
#include <gtest/gtest.h>
#include <stdio.h>

#include "tests/wine/host_bed.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!EngineModule() || !EngineProc()) {
        fprintf(stderr, "VOVAV.dll or its DEProc export could not be loaded\n");
        return 2;
    }
    return RUN_ALL_TESTS();
}
