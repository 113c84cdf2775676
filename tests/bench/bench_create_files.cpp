// The floor of saving many files under this system: a bare program that creates
// the files and gives each its date, as Save All of an archive holding them
// does, without any engine or filter.
//   bench_create_files DIR COUNT [SUBDIRS] [--check]
//     COUNT small files in DIR itself, or spread over SUBDIRS new directories of
//     DIR. With --check each name is first looked up (the existence check that
//     an overwrite question needs) before it is created.
//   bench_create_files DIR --tree LIST
//     the tree that LIST describes (lines "SIZE PATH", '/' between the names):
//     each directory made once, each file written with SIZE bytes in blocks of
//     64 KiB, as an extraction writes them.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

namespace {

enum : DWORD { BLOCK = 65536 };

// The date every file gets: 2024-05-17 10:30 UTC, as FILETIME's 100 ns steps.
const FILETIME kFileDate = {0x2BAFC400u, 0x01DAA845u};

bool WriteSized(HANDLE f, unsigned long long size, const std::vector<char>& block) {
    while (size > 0) {
        DWORD n = size < BLOCK ? (DWORD)size : BLOCK;
        DWORD written = 0;
        if (!WriteFile(f, block.data(), n, &written, nullptr) || written != n) return false;
        size -= n;
    }
    return true;
}

int CreateTree(const char* dir, const char* listPath) {
    FILE* list = fopen(listPath, "r");
    if (!list) {
        fprintf(stderr, "cannot read %s\n", listPath);
        return 1;
    }
    CreateDirectoryA(dir, nullptr);
    std::vector<char> block(BLOCK);
    for (DWORD i = 0; i < BLOCK; i++) block[i] = (char)('a' + i % 26);
    std::set<std::string> made;
    char line[1024];
    while (fgets(line, sizeof line, list)) {
        char* end = nullptr;
        unsigned long long size = strtoull(line, &end, 10);
        if (!end || *end != ' ') continue;
        std::string name(end + 1);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        std::string path = std::string(dir) + "\\" + name;
        for (char& c : path)
            if (c == '/') c = '\\';
        for (size_t at = strlen(dir) + 1; (at = path.find('\\', at)) != std::string::npos; at++) {
            std::string parent = path.substr(0, at);
            if (made.insert(parent).second) CreateDirectoryA(parent.c_str(), nullptr);
        }
        HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f == INVALID_HANDLE_VALUE || !WriteSized(f, size, block)) {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        SetFileTime(f, nullptr, nullptr, &kFileDate);
        CloseHandle(f);
    }
    fclose(list);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: bench_create_files DIR COUNT [SUBDIRS] [--check] | DIR --tree LIST\n");
        return 2;
    }
    const char* dir = argv[1];
    if (strcmp(argv[2], "--tree") == 0) {
        if (argc < 4) return 2;
        return CreateTree(dir, argv[3]);
    }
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
        SetFileTime(f, nullptr, nullptr, &kFileDate);
        CloseHandle(f);
    }
    return 0;
}
