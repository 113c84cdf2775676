// Helpers for the archive filter tests: ZIP and tar archives built byte by
// byte, a listing run to its end with the chunks it emits, and the entries read
// back out of those chunks the way the engine reads them.
#pragma once

#include <gtest/gtest.h>
#include <string.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "host/formats/archive_extract.h"
#include "host/formats/archive_listing.h"
#include "host/formats/archive_source.h"
#include "model/entry_record.h"
#include "tests/support/test_code_pages.h"

namespace fixture {

typedef std::vector<uint8_t> Bytes;

inline void Put16(Bytes* b, uint32_t v) {
    b->push_back((uint8_t)v);
    b->push_back((uint8_t)(v >> 8));
}
inline void Put32(Bytes* b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline void Put64(Bytes* b, uint64_t v) {
    Put32(b, (uint32_t)v);
    Put32(b, (uint32_t)(v >> 32));
}
inline void PutText(Bytes* b, const std::string& s) { b->insert(b->end(), s.begin(), s.end()); }

inline uint32_t Crc(const std::string& data) {
    return (uint32_t)crc32(0, (const Bytef*)data.data(), (uInt)data.size());
}

// Raw deflate of data.
inline std::string Deflate(const std::string& data) {
    z_stream z;
    memset(&z, 0, sizeof z);
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, (uLong)data.size()) + 16, '\0');
    z.next_in = (Bytef*)data.data();
    z.avail_in = (uInt)data.size();
    z.next_out = (Bytef*)&out[0];
    z.avail_out = (uInt)out.size();
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Text that compresses well and noise that does not, so that blocks of both
// kinds (and stored ones) follow one another.
inline std::string Mixed(uint32_t seed, size_t size) {
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < size) {
        if (rng() % 3 == 0) {
            for (int i = 0; i < 3000 && s.size() < size; i++) s += (char)rng();
        } else {
            for (int i = 0; i < 200 && s.size() < size; i++) s += "word" + std::to_string(rng() % 500) + (i % 12 ? " " : "\n");
        }
    }
    s.resize(size);
    return s;
}

inline Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline Bytes Gzip(const Bytes& data) {
    z_stream z;
    memset(&z, 0, sizeof z);
    deflateInit2(&z, 6, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, (uLong)data.size()) + 64);
    z.next_in = (Bytef*)data.data();
    z.avail_in = (uInt)data.size();
    z.next_out = out.data();
    z.avail_out = (uInt)out.size();
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// --- ZIP.

struct ZipItem {
    std::string name;
    std::string data;       // the entry's content
    uint16_t method = 0;    // 0 stored, 8 deflated (compressed here); others store data as is
    uint16_t flags = 0;
    uint16_t time = 0x6000, date = 0x5264;  // 12:00:00, 2021-03-04
    uint16_t madeBy = 0x031E;               // Unix, 3.0
    uint32_t externalAttributes = 0100644u << 16;
    std::string extra;      // central and local extra fields
    std::string comment;
    bool descriptor = false;  // sizes and CRC behind the data, zero in the local header
    bool zip64 = false;       // 64-bit sizes and offset in ZIP64 extra fields
    uint64_t claimedSize = UINT64_MAX;  // a size to announce instead of the real one
    int64_t crcDelta = 0;     // added to the CRC written
};

struct ZipOptions {
    std::string prefix;        // bytes in front of the archive
    bool zip64End = false;     // ZIP64 end record and locator
    std::string archiveComment;
    int64_t countDelta = 0;    // added to the entry count of the end record
};

inline Bytes BuildZip(const std::vector<ZipItem>& items, const ZipOptions& o = ZipOptions()) {
    Bytes out(o.prefix.begin(), o.prefix.end());
    Bytes central;
    for (const ZipItem& it : items) {
        std::string payload = it.method == 8 ? Deflate(it.data) : it.data;
        uint64_t size = it.claimedSize != UINT64_MAX ? it.claimedSize : it.data.size();
        uint32_t crc = (uint32_t)(Crc(it.data) + it.crcDelta);
        uint64_t offset = out.size() - o.prefix.size();
        std::string z64Local, z64Central;
        if (it.zip64) {
            Bytes b;
            Put16(&b, 1);
            Put16(&b, 16);
            Put64(&b, size);
            Put64(&b, payload.size());
            z64Local.assign(b.begin(), b.end());
            Bytes c;
            Put16(&c, 1);
            Put16(&c, 24);
            Put64(&c, size);
            Put64(&c, payload.size());
            Put64(&c, offset);
            z64Central.assign(c.begin(), c.end());
        }
        // Local header.
        Put32(&out, 0x04034b50);
        Put16(&out, it.zip64 ? 45 : 20);
        Put16(&out, it.flags | (it.descriptor ? 8 : 0));
        Put16(&out, it.method);
        Put16(&out, it.time);
        Put16(&out, it.date);
        bool zero = it.descriptor;
        Put32(&out, zero ? 0 : crc);
        Put32(&out, zero ? 0 : it.zip64 ? 0xFFFFFFFF : (uint32_t)payload.size());
        Put32(&out, zero ? 0 : it.zip64 ? 0xFFFFFFFF : (uint32_t)size);
        Put16(&out, (uint32_t)it.name.size());
        Put16(&out, (uint32_t)(it.extra.size() + z64Local.size()));
        PutText(&out, it.name);
        PutText(&out, z64Local);
        PutText(&out, it.extra);
        PutText(&out, payload);
        if (it.descriptor) {
            Put32(&out, 0x08074b50);
            Put32(&out, crc);
            if (it.zip64) {
                Put64(&out, payload.size());
                Put64(&out, size);
            } else {
                Put32(&out, (uint32_t)payload.size());
                Put32(&out, (uint32_t)size);
            }
        }
        // Central record.
        Put32(&central, 0x02014b50);
        Put16(&central, it.madeBy);
        Put16(&central, it.zip64 ? 45 : 20);
        Put16(&central, it.flags | (it.descriptor ? 8 : 0));
        Put16(&central, it.method);
        Put16(&central, it.time);
        Put16(&central, it.date);
        Put32(&central, crc);
        Put32(&central, it.zip64 ? 0xFFFFFFFF : (uint32_t)payload.size());
        Put32(&central, it.zip64 ? 0xFFFFFFFF : (uint32_t)size);
        Put16(&central, (uint32_t)it.name.size());
        Put16(&central, (uint32_t)(it.extra.size() + z64Central.size()));
        Put16(&central, (uint32_t)it.comment.size());
        Put16(&central, 0);
        Put16(&central, 0);
        Put32(&central, it.externalAttributes);
        Put32(&central, it.zip64 ? 0xFFFFFFFF : (uint32_t)offset);
        PutText(&central, it.name);
        PutText(&central, z64Central);
        PutText(&central, it.extra);
        PutText(&central, it.comment);
    }
    uint64_t centralOffset = out.size() - o.prefix.size();
    out.insert(out.end(), central.begin(), central.end());
    uint64_t count = (uint64_t)((int64_t)items.size() + o.countDelta);
    if (o.zip64End) {
        uint64_t record = out.size() - o.prefix.size();
        Put32(&out, 0x06064b50);
        Put64(&out, 44);
        Put16(&out, 45);
        Put16(&out, 45);
        Put32(&out, 0);
        Put32(&out, 0);
        Put64(&out, count);
        Put64(&out, count);
        Put64(&out, central.size());
        Put64(&out, centralOffset);
        Put32(&out, 0x07064b50);
        Put32(&out, 0);
        Put64(&out, record);
        Put32(&out, 1);
    }
    Put32(&out, 0x06054b50);
    Put16(&out, 0);
    Put16(&out, 0);
    Put16(&out, o.zip64End ? 0xFFFF : (uint32_t)count & 0xFFFF);
    Put16(&out, o.zip64End ? 0xFFFF : (uint32_t)count & 0xFFFF);
    Put32(&out, o.zip64End ? 0xFFFFFFFF : (uint32_t)central.size());
    Put32(&out, o.zip64End ? 0xFFFFFFFF : (uint32_t)centralOffset);
    Put16(&out, (uint32_t)o.archiveComment.size());
    PutText(&out, o.archiveComment);
    return out;
}

// An extra field of the given id.
inline std::string Extra(uint16_t id, const Bytes& data) {
    Bytes b;
    Put16(&b, id);
    Put16(&b, (uint32_t)data.size());
    b.insert(b.end(), data.begin(), data.end());
    return std::string(b.begin(), b.end());
}

// --- tar.

struct TarItem {
    std::string name;
    std::string data;
    char type = '0';
    std::string link;
    int64_t mtime = 1614859567;  // 2021-03-04 12:06:07 UTC
    std::string prefix;          // ustar prefix field
    bool gnuMagic = false;       // "ustar  " instead of POSIX "ustar"
    bool base256Size = false;
    int checksumDelta = 0;
};

inline void Octal(uint8_t* field, uint32_t length, uint64_t value) {
    // length - 1 digits and a NUL.
    for (int i = (int)length - 2; i >= 0; i--) {
        field[i] = (uint8_t)('0' + (value & 7));
        value >>= 3;
    }
    field[length - 1] = 0;
}

inline Bytes TarHeader(const TarItem& it, uint64_t size) {
    Bytes h(512, 0);
    memcpy(&h[0], it.name.data(), it.name.size() < 100 ? it.name.size() : 100);
    Octal(&h[100], 8, 0644);
    Octal(&h[108], 8, 1000);
    Octal(&h[116], 8, 1000);
    if (it.base256Size) {
        h[124] = 0x80;
        for (int i = 0; i < 8; i++) h[135 - i] = (uint8_t)(size >> (8 * i));
    } else {
        Octal(&h[124], 12, size);
    }
    Octal(&h[136], 12, (uint64_t)it.mtime);
    h[156] = (uint8_t)it.type;
    memcpy(&h[157], it.link.data(), it.link.size() < 100 ? it.link.size() : 100);
    if (it.gnuMagic) memcpy(&h[257], "ustar  ", 8);
    else memcpy(&h[257], "ustar\0" "00", 8);
    memcpy(&h[265], "user", 4);
    memcpy(&h[297], "group", 5);
    if (!it.gnuMagic) memcpy(&h[345], it.prefix.data(), it.prefix.size() < 155 ? it.prefix.size() : 155);
    memset(&h[148], ' ', 8);
    uint32_t sum = 0;
    for (uint8_t c : h) sum += c;
    sum = (uint32_t)((int)sum + it.checksumDelta);
    Octal(&h[148], 7, sum);
    h[155] = ' ';
    return h;
}

inline void AppendTarItem(Bytes* out, const TarItem& it) {
    Bytes h = TarHeader(it, it.data.size());
    out->insert(out->end(), h.begin(), h.end());
    PutText(out, it.data);
    while (out->size() % 512) out->push_back(0);
}

// A pax record "length key=value\n".
inline std::string PaxRecord(const std::string& key, const std::string& value) {
    std::string body = " " + key + "=" + value + "\n";
    size_t n = body.size() + 1;
    while (std::to_string(n).size() + body.size() != n) n++;
    return std::to_string(n) + body;
}

inline Bytes BuildTar(const std::vector<TarItem>& items, bool endBlocks = true) {
    Bytes out;
    for (const TarItem& it : items) AppendTarItem(&out, it);
    if (endBlocks) out.resize(out.size() + 1024, 0);
    return out;
}

// --- Listing and reading back.

struct Chunk {
    Bytes bytes;
    int16_t first, last;
};

struct Emitted {
    std::vector<Chunk> chunks;
};

inline void Collect(void* context, const uint8_t* chunk, int16_t first, int16_t last) {
    Emitted* e = (Emitted*)context;
    e->chunks.push_back(Chunk{Bytes(chunk, chunk + KIT_CHUNK_SIZE), first, last});
}

// Names in Latin-1, times in UTC.
inline ListingEnvironment TestEnvironment() { return ListingEnvironmentOf(EncodeLatin1Char, nullptr); }

// One entry as the engine reads it from its chunk.
struct ReadEntry {
    bool found = false;
    std::string name, path, text, flags;
    bool hasPath = false, hasText = false, hasFlags = false;
    int code = -1, date = -1, time = -1;
    int64_t size = -1;
};

inline ReadEntry ReadBack(const Emitted& e, int16_t entry) {
    ReadEntry out;
    for (const Chunk& c : e.chunks) {
        if (entry < c.first || entry > c.last) continue;
        EntryRange r = RecordRange(c.bytes.data(), c.first, c.last, entry);
        uint8_t buf[300];
        out.found = r.start != r.end;
        auto text = [&](uint8_t tag, std::string* s, bool* has) {
            int16_t n = ReadEntryField(r, buf, tag, 0);
            if (has) *has = n > 0;
            s->assign((const char*)buf, n > 0 ? n : 0);
        };
        auto number = [&](uint8_t tag, int width) -> int64_t {
            int16_t n = ReadEntryField(r, buf, tag, 0);
            if (n < width) return -1;
            int64_t v = 0;
            for (int i = width - 1; i >= 0; i--) v = (v << 8) | buf[i];
            return v;
        };
        text(1, &out.name, nullptr);
        text(4, &out.path, &out.hasPath);
        text(6, &out.text, &out.hasText);
        text(15, &out.flags, &out.hasFlags);
        out.code = (int)number(5, 2);
        out.date = (int)number(7, 2);
        out.time = (int)number(8, 2);
        out.size = number(9, 4);
        return out;
    }
    return out;
}

// One row of a table of expected entries, in list order; a null text is not checked.
struct ExpectedEntry {
    const char* name;
    const char* path;
    int code;
    const char* flags;
    const char* text;
    int64_t size;
};

inline void ExpectEntries(const Emitted& emitted, uint32_t listed, const std::vector<ExpectedEntry>& expected) {
    ASSERT_EQ(expected.size(), listed);
    for (size_t i = 0; i < expected.size(); i++) {
        ReadEntry e = ReadBack(emitted, (int16_t)i);
        SCOPED_TRACE(std::to_string(i) + " " + (expected[i].name ? expected[i].name : e.name));
        ASSERT_TRUE(e.found);
        if (expected[i].name) {
            EXPECT_EQ(expected[i].name, e.name);
        }
        if (expected[i].path) {
            EXPECT_EQ(expected[i].path, e.path);
        }
        EXPECT_EQ(expected[i].code, e.code);
        EXPECT_EQ(expected[i].flags, e.flags);
        if (expected[i].text) {
            EXPECT_EQ(expected[i].text, e.text);
        }
        EXPECT_EQ(expected[i].size, e.size);
    }
}

// Checks what every emitted chunk must hold: rows listable in the store's eyes
// (contiguous numbers from 0, ascending across chunks), every record readable.
inline void ExpectWellFormedChunks(const Emitted& e, uint32_t listed) {
    int32_t next = 0;
    for (const Chunk& c : e.chunks) {
        EXPECT_EQ(next, c.first);
        EXPECT_LE(c.first, c.last);
        next = c.last + 1;
    }
    EXPECT_EQ((int32_t)listed, next);
}

inline uint16_t Dos(int y, int mo, int d) { return (uint16_t)(((y - 1980) << 9) | (mo << 5) | d); }
inline uint16_t DosT(int h, int mi, int s) { return (uint16_t)((h << 11) | (mi << 5) | (s / 2)); }

// An extraction sink collecting the output.
struct Collected {
    std::string data;  // holes passed over read as zeros here
    std::vector<uint32_t> percents;
    int stopAfterReports = -1;  // stop when this many reports were made
    bool failWrites = false;
    bool takesHoles = true;    // the sink passes over holes; else they come as written zeros
    uint64_t holeBytes = 0;    // bytes passed over unwritten
    bool timed = false;        // the extraction gave the entry's time
    EntryTime time = {};
    std::string reason;        // why it failed, as the extraction said
};

inline bool CollectWrite(void* context, const void* data, uint32_t length) {
    Collected* c = (Collected*)context;
    if (c->failWrites) return false;
    c->data.append((const char*)data, length);
    return true;
}

inline bool CollectSkip(void* context, uint64_t length) {
    Collected* c = (Collected*)context;
    if (c->failWrites) return false;
    c->data.append((size_t)length, '\0');
    c->holeBytes += length;
    return true;
}

inline void CollectTime(void* context, const EntryTime& time) {
    Collected* c = (Collected*)context;
    c->timed = true;
    c->time = time;
}

inline void CollectReason(void* context, const char* reason) { ((Collected*)context)->reason = reason; }

inline ExtractSink SinkOf(Collected* out) {
    return ExtractSink{out, CollectWrite, out->takesHoles ? CollectSkip : nullptr, CollectTime, CollectReason};
}

inline bool CollectProgress(void* context, uint32_t percent) {
    Collected* c = (Collected*)context;
    c->percents.push_back(percent);
    return c->stopAfterReports >= 0 && (int)c->percents.size() >= c->stopAfterReports;
}

// Bytes held in memory and read as a file.
struct HeldFile {
    Bytes bytes;
    MemorySpan span;
    ByteSource source;

    explicit HeldFile(const Bytes& b) : bytes(b) {
        span.data = bytes.data();
        span.size = bytes.size();
        source = MemorySource(&span);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
};

// A listing over bytes in memory run to its end, the chunks it emitted, and
// the extraction of its entries.
struct ListingRun : HeldFile {
    Emitted emitted;
    int steps = 0;

    explicit ListingRun(const Bytes& b) : HeldFile(b) {}
    virtual ~ListingRun() {}
    ListingRun(const ListingRun&) = delete;
    ListingRun& operator=(const ListingRun&) = delete;

    ReadEntry Entry(int16_t e) const { return ReadBack(emitted, e); }
    virtual const ListingStatus& Status() const = 0;
    // Extracts a listed entry into out; 0xFFFF for a number not listed.
    virtual uint16_t Extract(int32_t entry, Collected* out) = 0;

protected:
    // Steps one chunk at a time, far more steps than any archive here needs:
    // a listing that never finishes fails the test instead of hanging it.
    template <typename StepFn>
    void StepToEnd(const ListingStatus& status, StepFn step) {
        while (!status.finished && steps < 200000) {
            step();
            steps++;
        }
    }
    static ExtractSink SinkInto(Collected* out) { return SinkOf(out); }
    static ExtractProgress ReportsInto(Collected* out) { return ExtractProgress{out, CollectProgress}; }
};

}  // namespace fixture
