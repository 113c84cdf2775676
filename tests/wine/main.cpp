// The Wine test program: GoogleTest with the engine loaded as a host loads it.
#include <gtest/gtest.h>
#include <stdio.h>

#include "tests/wine/host_bed.h"

// A crash ends the run at once with a line saying where, instead of waiting
// for a debugger.
static LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    fprintf(stderr, "CRASH: exception 0x%08lx at %p in %s.%s\n", info->ExceptionRecord->ExceptionCode,
            info->ExceptionRecord->ExceptionAddress, test ? test->test_suite_name() : "?",
            test ? test->name() : "?");
    fflush(stderr);
    ExitProcess(3);
    return EXCEPTION_EXECUTE_HANDLER;
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    SetUnhandledExceptionFilter(ReportCrash);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    if (!EngineModule() || !EngineProc()) {
        fprintf(stderr, "VOVAV.dll or its DEProc export could not be loaded\n");
        return 2;
    }
    return RUN_ALL_TESTS();
}
