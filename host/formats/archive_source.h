// An archive's bytes as its parsers read them: by offset from a source that the
// host supplies (a file, or memory in tests), through a window kept in memory.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct ByteSource {
    void* context;
    // Copies up to n bytes from offset into dest; answers how many were copied,
    // fewer at the end of the data or on a read error.
    uint32_t (*readAt)(void* context, uint64_t offset, void* dest, uint32_t n);
    uint64_t size;
};

// Reads exactly n bytes; false when fewer could be read.
bool SourceRead(const ByteSource& source, uint64_t offset, void* dest, uint32_t n);

// Bytes in memory as a source; the span must outlive the source.
struct MemorySpan {
    const uint8_t* data;
    size_t size;
};
ByteSource MemorySource(const MemorySpan* span);

enum : uint32_t { SOURCE_WINDOW_SIZE = 65536 };

// A window over a source for the many small reads of header parsing.
struct SourceWindow {
    ByteSource source;
    uint64_t start;   // source offset of bytes[0]
    uint32_t length;  // bytes valid in the window
    uint8_t bytes[SOURCE_WINDOW_SIZE];
};

void WindowInit(SourceWindow* w, const ByteSource& source);
// The address of n bytes (n <= SOURCE_WINDOW_SIZE) at offset, valid until the
// next call; null when they are not all in the source.
const uint8_t* WindowAt(SourceWindow* w, uint64_t offset, uint32_t n);
