#include "host/formats/gzip_stream.h"

#include <string.h>
#include <zlib.h>

enum : uint32_t { GZIP_INPUT_BLOCK = 65536 };

struct GzipStream {
    ByteSource source;
    z_stream z;
    uint64_t inputPos;  // source offset of the next byte to feed
    uint64_t outputPos;
    GzipState state;
    bool memberOpen;  // inside a member (between its header and its trailer)
    uint8_t input[GZIP_INPUT_BLOCK];
};

bool GzipLooksLikeStream(const uint8_t* head, uint32_t length) {
    return length >= 3 && head[0] == 0x1F && head[1] == 0x8B && head[2] == 8;
}

GzipStream* GzipOpen(const ByteSource& source) {
    GzipStream* g = new GzipStream;
    memset(&g->z, 0, sizeof g->z);
    g->source = source;
    g->inputPos = 0;
    g->outputPos = 0;
    g->state = GZIP_OK;
    g->memberOpen = false;
    // 16 + 15: a gzip wrapper with the largest window.
    if (inflateInit2(&g->z, 16 + 15) != Z_OK) g->state = GZIP_CORRUPT;
    return g;
}

void GzipClose(GzipStream* g) {
    if (!g) return;
    inflateEnd(&g->z);
    delete g;
}

// Feeds more compressed bytes; false when the source has none left.
static bool Refill(GzipStream* g) {
    if (g->inputPos >= g->source.size) return false;
    uint64_t left = g->source.size - g->inputPos;
    uint32_t n = left < GZIP_INPUT_BLOCK ? (uint32_t)left : GZIP_INPUT_BLOCK;
    uint32_t got = g->source.readAt(g->source.context, g->inputPos, g->input, n);
    if (got == 0 || got > n) return false;
    g->inputPos += got;
    g->z.next_in = g->input;
    g->z.avail_in = got;
    return true;
}

// Whether another member follows the one that just ended; trailing zero bytes
// (padding some writers add) end the stream.
static bool NextMemberFollows(GzipStream* g) {
    for (;;) {
        while (g->z.avail_in > 0) {
            if (g->z.next_in[0] == 0x1F) return true;
            if (g->z.next_in[0] != 0) return false;
            g->z.next_in++;
            g->z.avail_in--;
        }
        if (!Refill(g)) return false;
    }
}

uint32_t GzipRead(GzipStream* g, void* dest, uint32_t n) {
    uint8_t* out = (uint8_t*)dest;
    uint32_t done = 0;
    while (done < n && g->state == GZIP_OK) {
        if (g->z.avail_in == 0 && !Refill(g)) {
            g->state = g->memberOpen || g->outputPos == 0 ? GZIP_TRUNCATED : GZIP_END;
            break;
        }
        g->memberOpen = true;
        g->z.next_out = out + done;
        g->z.avail_out = n - done;
        int rc = inflate(&g->z, Z_NO_FLUSH);
        uint32_t got = (n - done) - g->z.avail_out;
        done += got;
        g->outputPos += got;
        if (rc == Z_STREAM_END) {
            g->memberOpen = false;
            if (!NextMemberFollows(g)) {
                g->state = GZIP_END;
                break;
            }
            if (inflateReset(&g->z) != Z_OK) g->state = GZIP_CORRUPT;
        } else if (rc == Z_BUF_ERROR) {
            // No progress: more input is needed (the loop refills) unless the
            // source is exhausted, which the refill notices.
            if (g->z.avail_in > 0 && got == 0) g->state = GZIP_CORRUPT;
        } else if (rc != Z_OK) {
            g->state = GZIP_CORRUPT;
        }
    }
    return done;
}

uint64_t GzipSkip(GzipStream* g, uint64_t n) {
    uint8_t scratch[16384];
    uint64_t done = 0;
    while (done < n && g->state == GZIP_OK) {
        uint64_t left = n - done;
        uint32_t want = left < sizeof scratch ? (uint32_t)left : (uint32_t)sizeof scratch;
        uint32_t got = GzipRead(g, scratch, want);
        done += got;
        if (got < want) break;
    }
    return done;
}

GzipState GzipStateOf(const GzipStream* g) { return g->state; }
uint64_t GzipPosition(const GzipStream* g) { return g->outputPos; }
uint64_t GzipInputPosition(const GzipStream* g) { return g->inputPos - g->z.avail_in; }
