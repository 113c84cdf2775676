/* The start of a C program linked with Microsoft-style tools against
   msvcrt.dll alone, for the test run, which has no compiler runtime of those
   tools: it takes the arguments from msvcrt.dll as the runtime's own start-up
   would and calls main. A host built with a full toolchain does not need it. */
#include <stdlib.h>

int __cdecl __getmainargs(int* argc, char*** argv, char*** env, int expand, int* startInfo);
int main(int argc, char** argv);

void __cdecl HostStart(void) {
    int argc = 0, startInfo = 0;
    char** argv = NULL;
    char** env = NULL;
    __getmainargs(&argc, &argv, &env, 0, &startInfo);
    exit(main(argc, argv));
}
