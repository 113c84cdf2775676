// What listing a tar in one gzip stream cannot do without under this system:
// a bare program that decompresses the stream once from its start to its end,
// as the kit's listing reads it (runs of blocks, in the 64 KiB pieces its tar
// reader asks for), without reading a tar header, an engine or a filter.
//   bench_gunzip FILE
//     prints "decompressed BYTES bytes in SECONDS s" (the time in the process).
#include <windows.h>
#include <stdio.h>

#include <vector>

#include "host/formats/gzip_runs.h"

namespace {

uint32_t ReadFileAt(void* context, uint64_t offset, void* dest, uint32_t n) {
    LARGE_INTEGER at;
    at.QuadPart = (LONGLONG)offset;
    DWORD got = 0;
    HANDLE f = (HANDLE)context;
    if (!SetFilePointerEx(f, at, nullptr, FILE_BEGIN) || !ReadFile(f, dest, n, &got, nullptr)) return 0;
    return got;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: bench_gunzip FILE\n");
        return 2;
    }
    HANDLE f = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER size;
    if (f == INVALID_HANDLE_VALUE || !GetFileSizeEx(f, &size)) {
        fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    GzipRuns* runs = new GzipRuns;
    bool open = GzipRunsOpen(runs, ByteSource{f, ReadFileAt, (uint64_t)size.QuadPart});
    std::vector<uint8_t> piece(GZIP_RUN_BLOCK);
    uint64_t total = 0;
    for (uint32_t got; open && (got = GzipRunsRead(runs, total, piece.data(), GZIP_RUN_BLOCK)) > 0;) total += got;
    bool whole = open && runs->ended;
    GzipRunsEnd(runs);
    delete runs;
    QueryPerformanceCounter(&end);
    CloseHandle(f);
    if (!whole) {
        fprintf(stderr, "%s is not one plain gzip member read to its end\n", argv[1]);
        return 1;
    }
    printf("decompressed %llu bytes in %.3f s\n", (unsigned long long)total,
           (double)(end.QuadPart - start.QuadPart) / (double)frequency.QuadPart);
    return 0;
}
