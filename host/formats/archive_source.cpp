/*
 * Serves byte ranges of a source whose read callback may deliver fewer bytes than asked.
 * SourceRead repeats the call until the caller's buffer is full; WindowAt lends a pointer into a
 * buffered stretch and refills it only when the range is not wholly inside. Both check the range
 * against the source's size first, and a window needs WindowInit before its first use.
 */
#include "host/formats/archive_source.h"

#include <string.h>

bool SourceRead(const ByteSource& source, uint64_t offset, void* dest, uint32_t n) {
    // Subtracting after the first test keeps the check from wrapping, as offset + n could near the
    // top of 64 bits.
    if (offset > source.size || n > source.size - offset) return false;
    uint8_t* out = (uint8_t*)dest;
    while (n > 0) {
        uint32_t got = source.readAt(source.context, offset, out, n);
        if (got == 0 || got > n) return false;
        out += got;
        offset += got;
        n -= got;
    }
    return true;
}

static uint32_t ReadMemory(void* context, uint64_t offset, void* dest, uint32_t n) {
    const MemorySpan* span = (const MemorySpan*)context;
    if (offset >= span->size) return 0;
    uint64_t left = span->size - offset;
    if (n > left) n = (uint32_t)left;
    memcpy(dest, span->data + offset, n);
    return n;
}

ByteSource MemorySource(const MemorySpan* span) {
    ByteSource s;
    s.context = (void*)span;
    s.readAt = ReadMemory;
    s.size = span->size;
    return s;
}

void WindowInit(SourceWindow* w, const ByteSource& source) {
    w->source = source;
    w->start = 0;
    w->length = 0;
}

const uint8_t* WindowAt(SourceWindow* w, uint64_t offset, uint32_t n) {
    if (n > SOURCE_WINDOW_SIZE) return nullptr;
    const uint64_t size = w->source.size;
    if (offset > size || n > size - offset) return nullptr;
    if (offset >= w->start && offset - w->start + n <= w->length) return w->bytes + (offset - w->start);
    uint64_t left = size - offset;
    uint32_t want = left < SOURCE_WINDOW_SIZE ? (uint32_t)left : SOURCE_WINDOW_SIZE;
    w->start = offset;
    // Emptied before reading, so a failed refill can't pass old bytes off as those at the new
    // start.
    w->length = 0;
    while (w->length < want) {
        uint32_t got = w->source.readAt(w->source.context, offset + w->length, w->bytes + w->length,
                                        want - w->length);
        if (got == 0 || got > want - w->length) break;
        w->length += got;
    }
    // A short refill still serves the request if it covers n bytes.
    return w->length >= n ? w->bytes : nullptr;
}
