// The floor of saving many files under this system: a bare program that creates
// COUNT small files, as Save All of an archive holding them does, without any
// engine or filter: in DIR itself, or spread over SUBDIRS new directories of
// DIR. With --check each name is first looked up (the existence check that an
// overwrite question needs) before it is created.
//   bench_create_files DIR COUNT [SUBDIRS] [--check]
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: bench_create_files DIR COUNT [SUBDIRS] [--check]\n");
        return 2;
    }
    const char* dir = argv[1];
    int count = atoi(argv[2]);
    int subdirs = argc > 3 ? atoi(argv[3]) : 0;
    bool check = argc > 4 && strcmp(argv[4], "--check") == 0;
    char path[MAX_PATH];
    CreateDirectoryA(dir, nullptr);
    for (int d = 0; d < subdirs; d++) {
        snprintf(path, sizeof path, "%s\\dir%03d", dir, d);
        CreateDirectoryA(path, nullptr);
    }
    char data[64];
    for (int i = 0; i < count; i++) {
        if (subdirs > 0) snprintf(path, sizeof path, "%s\\dir%03d\\file-%05d.txt", dir, i % subdirs, i);
        else snprintf(path, sizeof path, "%s\\file-%05d.txt", dir, i);
        if (check && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) continue;
        HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f == INVALID_HANDLE_VALUE) {
            fprintf(stderr, "cannot create %s\n", path);
            return 1;
        }
        int n = snprintf(data, sizeof data, "file %d\n", i);
        DWORD written = 0;
        WriteFile(f, data, (DWORD)n, &written, nullptr);
        CloseHandle(f);
    }
    return 0;
}
