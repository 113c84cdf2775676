#include "host/formats/gzip_index.h"

#include <string.h>

namespace {

enum : int { RAW_DEFLATE = -15, GZIP_WRAPPED = 31 };

// The points are the readers' shared state: each use is under the index's lock.
struct Locked {
    GzipIndex* index;
    explicit Locked(GzipIndex* i) : index(i) {
        if (index->lock.lock) index->lock.lock(index->lock.context);
    }
    ~Locked() {
        if (index->lock.unlock) index->lock.unlock(index->lock.context);
    }
};

// The latest point at or before offset (there is always the first).
const GzipPoint& PointFor(const GzipIndex* index, uint64_t offset) {
    size_t low = 0, high = index->points.size();
    while (high - low > 1) {
        size_t mid = low + (high - low) / 2;
        if (index->points[mid].out <= offset) low = mid;
        else high = mid;
    }
    return index->points[low];
}

uint64_t NextPointAfterLast(const GzipIndex* index) { return index->points.back().out + index->span; }

void KeepInWindow(GzipCursor* c, const uint8_t* data, uint32_t n) {
    if (n >= GZIP_WINDOW) {
        memcpy(c->window, data + n - GZIP_WINDOW, GZIP_WINDOW);
        c->windowAt = 0;
        return;
    }
    uint32_t first = GZIP_WINDOW - c->windowAt < n ? GZIP_WINDOW - c->windowAt : n;
    memcpy(c->window + c->windowAt, data, first);
    memcpy(c->window, data + first, n - first);
    c->windowAt = (c->windowAt + n) % GZIP_WINDOW;
}

// Records a point where the cursor stands, at a block's start, unless another
// reader has recorded one near enough since. With too many points, every
// other one goes and the span doubles.
void AddPoint(GzipCursor* c) {
    GzipIndex* index = c->index;
    Locked held(index);
    if (c->out >= NextPointAfterLast(index)) {
        GzipPoint p;
        p.out = c->out;
        p.in = c->in - c->z.avail_in;
        p.bits = (uint8_t)(c->z.data_type & 7);
        p.member = false;
        p.window.reset(new uint8_t[GZIP_WINDOW]);
        memcpy(p.window.get(), c->window + c->windowAt, GZIP_WINDOW - c->windowAt);
        memcpy(p.window.get() + GZIP_WINDOW - c->windowAt, c->window, c->windowAt);
        index->points.push_back(std::move(p));
        if (index->points.size() > index->maxPoints) {
            size_t kept = 0;
            for (size_t i = 0; i < index->points.size(); i += 2) index->points[kept++] = std::move(index->points[i]);
            index->points.resize(kept);
            index->span *= 2;
        }
    }
    c->nextPoint = NextPointAfterLast(index);
}

// Sets the cursor to go on from point p; the caller holds the lock.
bool StartAt(GzipCursor* c, const GzipPoint& p) {
    int bits = p.member ? GZIP_WRAPPED : RAW_DEFLATE;
    int result = c->ready ? inflateReset2(&c->z, bits) : Z_STREAM_ERROR;
    if (result != Z_OK) {
        if (c->ready) inflateEnd(&c->z);
        memset(&c->z, 0, sizeof c->z);
        result = inflateInit2(&c->z, bits);
        c->ready = result == Z_OK;
    }
    c->live = false;
    c->ended = false;
    c->failed = result != Z_OK;
    if (c->failed) return false;
    c->z.avail_in = 0;
    c->z.next_in = c->input;
    c->in = p.in;
    c->out = p.out;
    c->inHeader = p.member;
    if (!p.member) {
        if (p.bits) {
            uint8_t byte;
            if (!SourceRead(c->index->file, p.in - 1, &byte, 1)) {
                c->failed = true;
                return false;
            }
            inflatePrime(&c->z, p.bits, byte >> (8 - p.bits));
        }
        inflateSetDictionary(&c->z, p.window.get(), GZIP_WINDOW);
        memcpy(c->window, p.window.get(), GZIP_WINDOW);
        c->windowAt = 0;
    }
    c->nextPoint = NextPointAfterLast(c->index);
    c->live = true;
    return true;
}

// After a member's last block: its trailer is passed over, and the data goes
// on with the next member when one follows (else it ends there).
void EndMember(GzipCursor* c) {
    uint64_t at = c->in - c->z.avail_in + 8;
    c->z.avail_in = 0;
    c->in = at;
    uint8_t magic[3];
    if (at < c->index->file.size && SourceRead(c->index->file, at, magic, sizeof magic) && magic[0] == 0x1F &&
        magic[1] == 0x8B && magic[2] == 8 && inflateReset2(&c->z, GZIP_WRAPPED) == Z_OK) {
        c->inHeader = true;
        return;
    }
    c->ended = true;
}

// Decompresses up to n bytes into dest; answers how many.
uint32_t Produce(GzipCursor* c, uint8_t* dest, uint32_t n) {
    uint32_t produced = 0;
    while (produced < n && !c->ended && !c->failed) {
        if (c->z.avail_in == 0) {
            uint32_t got = c->in < c->index->file.size
                               ? c->index->file.readAt(c->index->file.context, c->in, c->input, GZIP_INPUT_BLOCK)
                               : 0;
            if (got == 0 || got > GZIP_INPUT_BLOCK) {
                // The file ends inside a member.
                c->failed = true;
                break;
            }
            c->in += got;
            c->z.next_in = c->input;
            c->z.avail_in = got;
        }
        c->z.next_out = dest + produced;
        c->z.avail_out = n - produced;
        bool blocks = c->inHeader || c->out >= c->nextPoint;
        int result = inflate(&c->z, blocks ? Z_BLOCK : Z_NO_FLUSH);
        uint32_t got = (n - produced) - c->z.avail_out;
        // The window is kept only where a point may be recorded soon.
        if (got > 0 && c->out + got + GZIP_WINDOW >= c->nextPoint) KeepInWindow(c, dest + produced, got);
        produced += got;
        c->out += got;
        c->inflated += got;
        if (result == Z_STREAM_END) {
            EndMember(c);
            continue;
        }
        if (result != Z_OK && result != Z_BUF_ERROR) {
            c->failed = true;
            break;
        }
        if (!blocks || !(c->z.data_type & 128)) continue;
        if (c->inHeader) {
            // The header has been read: the member's blocks follow.
            c->inHeader = false;
            if (inflateReset2(&c->z, RAW_DEFLATE) != Z_OK) c->failed = true;
            continue;
        }
        // At the start of a block that is not the member's last.
        if (!(c->z.data_type & 64) && c->out >= c->nextPoint) AddPoint(c);
    }
    return produced;
}

uint32_t ReadCursor(void* context, uint64_t offset, void* dest, uint32_t n) {
    return GzipCursorRead((GzipCursor*)context, offset, dest, n);
}

}  // namespace

void GzipIndexInit(GzipIndex* index, const ByteSource& file, uint64_t span, uint32_t maxPoints,
                   const GzipIndexLock& lock) {
    index->file = file;
    index->span = span;
    index->maxPoints = maxPoints < 2 ? 2 : maxPoints;
    index->lock = lock;
    index->points.clear();
    GzipPoint start;
    start.out = 0;
    start.in = 0;
    start.bits = 0;
    start.member = true;
    index->points.push_back(std::move(start));
}

uint64_t GzipIndexStartFor(GzipIndex* index, uint64_t offset) {
    Locked held(index);
    return PointFor(index, offset).out;
}

// A cursor with no inflate state and no pass under way.
static void ClearPass(GzipCursor* c) {
    memset(&c->z, 0, sizeof c->z);
    c->ready = false;
    c->live = false;
    c->inHeader = false;
    c->ended = false;
    c->failed = false;
}

void GzipCursorInit(GzipCursor* c, GzipIndex* index) {
    c->index = index;
    ClearPass(c);
    c->out = 0;
    c->in = 0;
    c->nextPoint = 0;
    c->windowAt = 0;
    c->inflated = 0;
}

void GzipCursorEnd(GzipCursor* c) {
    if (c->ready) inflateEnd(&c->z);
    ClearPass(c);
}

uint32_t GzipCursorRead(GzipCursor* c, uint64_t offset, void* dest, uint32_t n) {
    if (n == 0) return 0;
    {
        // Go on from where the cursor is, unless the data lies behind it or
        // a point lies nearer to it.
        Locked held(c->index);
        const GzipPoint& p = PointFor(c->index, offset);
        bool restart = !c->live || c->failed || offset < c->out || p.out > c->out;
        if (restart && !StartAt(c, p)) return 0;
    }
    while (c->out < offset && !c->ended && !c->failed) {
        uint64_t left = offset - c->out;
        Produce(c, c->discard, left < sizeof c->discard ? (uint32_t)left : (uint32_t)sizeof c->discard);
    }
    if (c->out != offset) return 0;
    return Produce(c, (uint8_t*)dest, n);
}

ByteSource GzipCursorSource(GzipCursor* c) { return ByteSource{c, ReadCursor, UINT64_MAX}; }
