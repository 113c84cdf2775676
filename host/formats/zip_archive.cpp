/*
 * Reads zip structures from a byte source: it finds the central directory from the file's tail,
 * decodes central and local headers into one ZipHeader form, and turns such a header into a kind,
 * text encodings, a time and a list entry. ZipFindDirectory comes first, since its start, end and
 * bias are what ZipReadCentral needs, and recordEnd then leads from one record to the next.
 * ZipReadLocal works from a local header alone. Both readers share the extra-field decoding, which
 * replaces 32-bit sizes, plain names and DOS times where the archive holds better ones. Entry data
 * is inflated here just to measure it or to read a link's target.
 */
#include "host/formats/zip_archive.h"

#include <string.h>
#include <zlib.h>

#include <memory>
#include <vector>

#include "host/formats/cp437.h"

namespace {

enum : uint32_t {
    SIG_LOCAL = 0x04034b50,
    SIG_CENTRAL = 0x02014b50,
    SIG_END = 0x06054b50,
    SIG_END64 = 0x06064b50,
    SIG_LOCATOR64 = 0x07064b50,
    SIG_DESCRIPTOR = 0x08074b50,
    END_SIZE = 22,
    END64_SIZE = 56,
    LOCATOR64_SIZE = 20,
    CENTRAL_SIZE = 46,
    LOCAL_SIZE = 30,
    MAX_COMMENT = 65535,
    LINK_TARGET_MAX = 4096,  // bytes a link's target may take, stored or deflated
};

enum : uint16_t {
    FLAG_ENCRYPTED = 0x0001,
    FLAG_DESCRIPTOR = 0x0008,
    FLAG_PATCHED = 0x0020,
    FLAG_STRONG_ENCRYPTION = 0x0040,
    FLAG_UTF8 = 0x0800,
    METHOD_STORED = 0,
    METHOD_DEFLATED = 8,
    METHOD_DEFLATE64 = 9,
    METHOD_BZIP2 = 12,
    METHOD_LZMA = 14,
    METHOD_AES = 99,
};

// Zip fields are little-endian and may lie at odd addresses, so they are put together byte by
// byte.
uint16_t U16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 shifted by 24
    // would not fit.
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
uint64_t U64(const uint8_t* p) { return (uint64_t)U32(p) | ((uint64_t)U32(p + 4) << 32); }

bool SignatureAt(SourceWindow* w, uint64_t offset, uint32_t signature) {
    const uint8_t* p = WindowAt(w, offset, 4);
    return p && U32(p) == signature;
}

// Applies a bias to an offset read from the archive; false when the result
// falls outside 64-bit range.
bool Biased(uint64_t stored, int64_t bias, uint64_t* out) {
    // The magnitude of a negative bias, computed unsigned so that the most
    // negative value has one too.
    if (bias < 0 && stored < 0 - (uint64_t)bias) return false;
    *out = stored + (uint64_t)bias;
    return true;
}

// The ZIP64 end record for an end record at endPos, or false.
bool ReadEnd64(SourceWindow* w, uint64_t endPos, uint64_t* recordPos, const uint8_t** record) {
    // The locator sits directly in front of the end record, so without 20 bytes there the archive
    // cannot have one.
    if (endPos < LOCATOR64_SIZE) return false;
    const uint8_t* loc = WindowAt(w, endPos - LOCATOR64_SIZE, LOCATOR64_SIZE);
    if (!loc || U32(loc) != SIG_LOCATOR64) return false;
    // The stored offset, or, for an archive with data in front, the record
    // right before the locator.
    uint64_t candidates[2] = {U64(loc + 8), endPos - LOCATOR64_SIZE >= END64_SIZE ? endPos - LOCATOR64_SIZE - END64_SIZE : 0};
    // A candidate of 0, used when there is no room for a record before the locator, still has to
    // pass the signature test.
    for (uint64_t pos : candidates) {
        const uint8_t* r = WindowAt(w, pos, END64_SIZE);
        if (r && U32(r) == SIG_END64) {
            *recordPos = pos;
            *record = r;
            return true;
        }
    }
    return false;
}

}  // namespace

bool ZipLooksLikeArchive(const uint8_t* head, uint32_t length) {
    if (length < 4) return false;
    uint32_t sig = U32(head);
    // An archive without entries has no local header and begins with its end record.
    return sig == SIG_LOCAL || sig == SIG_END;
}

ZipDirectoryResult ZipFindDirectory(const ByteSource& source, ZipDirectory* dir) {
    if (source.size < END_SIZE) return ZIP_DIRECTORY_MISSING;
    // The end record is 22 bytes plus a comment of at most 65535, so the last 65557 bytes are
    // enough to find it.
    uint64_t tailSize = source.size < END_SIZE + MAX_COMMENT ? source.size : END_SIZE + MAX_COMMENT;
    std::vector<uint8_t> tail((size_t)tailSize);
    uint64_t tailStart = source.size - tailSize;
    if (!SourceRead(source, tailStart, tail.data(), (uint32_t)tailSize)) return ZIP_DIRECTORY_MISSING;

    // The last end record whose comment reaches the end of the file exactly;
    // failing that, the last one whose comment fits in the file.
    int64_t found = -1, fitting = -1;
    for (int64_t i = (int64_t)tailSize - END_SIZE; i >= 0; i--) {
        const uint8_t* p = tail.data() + i;
        if (U32(p) != SIG_END) continue;
        // In a 1000-byte file, a record at 900 with a 78-byte comment ends at 1000 and is taken at
        // once. With a 50-byte comment it ends at 972 and is only remembered, which still finds
        // archives with bytes appended.
        uint64_t endOfRecord = (uint64_t)i + END_SIZE + U16(p + 20);
        if (endOfRecord == tailSize) {
            found = i;
            break;
        }
        if (endOfRecord <= tailSize && fitting < 0) fitting = i;
    }
    if (found < 0) found = fitting;
    if (found < 0) return ZIP_DIRECTORY_MISSING;

    const uint8_t* end = tail.data() + found;
    uint64_t endPos = tailStart + (uint64_t)found;
    uint16_t disk = U16(end + 4), directoryDisk = U16(end + 6);
    uint64_t count = U16(end + 10);
    uint64_t size = U32(end + 12);
    uint64_t offset = U32(end + 16);
    // With ZIP64 this moves back to the ZIP64 record, which then stands between the directory and
    // the plain end record.
    uint64_t directoryEnd = endPos;

    // The window is large: it lives on the heap, owned here.
    std::unique_ptr<SourceWindow> window(new SourceWindow);
    SourceWindow* w = window.get();
    WindowInit(w, source);
    uint64_t record64Pos;
    const uint8_t* record64;
    dir->zip64 = false;
    if (ReadEnd64(w, endPos, &record64Pos, &record64)) {
        dir->zip64 = true;
        // Reduced to 0 or 1 before narrowing: disk number 65536 cast straight to 16 bits would
        // become 0 and pass for a single-part archive.
        disk = (uint16_t)(U32(record64 + 16) ? 1 : 0);
        directoryDisk = (uint16_t)(U32(record64 + 20) ? 1 : 0);
        count = U64(record64 + 32);
        size = U64(record64 + 40);
        offset = U64(record64 + 48);
        directoryEnd = record64Pos;
    }
    if (disk != 0 || directoryDisk != 0) return ZIP_DIRECTORY_SPANNED;

    // Where the directory really is: at its stored offset, or, when data was
    // put in front of the archive, right before the end records.
    int64_t bias = 0;
    // An empty directory has no first record whose signature could be tested, so its offset only
    // has to lie in range.
    bool atStored = offset <= directoryEnd && (count == 0 || SignatureAt(w, offset, SIG_CENTRAL));
    if (!atStored && size <= directoryEnd) {
        uint64_t actual = directoryEnd - size;
        // With 1000 bytes put in front, a stored offset of 5000, a size of 300 and a directory end
        // of 6300, the directory is found at 6000 and the bias is 1000. The bias is negative when
        // the directory lies before its stored offset.
        if (count == 0 || SignatureAt(w, actual, SIG_CENTRAL)) bias = (int64_t)(actual - offset);
    }
    uint64_t start;
    // Without a usable start the directory becomes an empty range at directoryEnd, so a later
    // record read fails its limit check and cannot run into the end records.
    if (!Biased(offset, bias, &start) || start > directoryEnd) start = directoryEnd;
    dir->start = start;
    // Written as a comparison with the remaining room, since start + size could wrap for a large
    // stored size.
    dir->end = size <= directoryEnd - start ? start + size : directoryEnd;
    dir->limit = directoryEnd;
    dir->entryCount = count;
    dir->bias = bias;
    // A directory found away from its stored offset means data in front of
    // the archive, and the entries' offsets move with it, unless only the
    // end record's offset is wrong: then the first entry's local header is
    // where its stored offset says, and the offsets stay as they are.
    if (bias != 0 && count > 0) {
        // Read with a bias of 0 to get the offset as stored; both readings of it are then tested
        // for a local header.
        ZipHeader first;
        if (ZipReadCentral(w, start, dir->end, 0, &first) && first.localOffset != UINT64_MAX) {
            uint64_t moved;
            bool atMoved = Biased(first.localOffset, bias, &moved) && SignatureAt(w, moved, SIG_LOCAL);
            // The moved position is preferred when both carry a signature. Only the bias for
            // entries is dropped; dir->start keeps the place where the directory was found.
            if (!atMoved && SignatureAt(w, first.localOffset, SIG_LOCAL)) dir->bias = 0;
        }
    }
    return ZIP_DIRECTORY_FOUND;
}

namespace {

// The fields of the extra block that the kit uses.
void ApplyExtra(const uint8_t* extra, uint32_t length, bool central, ZipHeader* h, uint32_t size32,
                uint32_t compressed32, uint32_t offset32) {
    uint32_t p = 0;
    // Blocks are an id, a length and that many bytes. One that claims more than is left ends the
    // walk, and what earlier blocks set stays in force.
    while (p + 4 <= length) {
        uint16_t id = U16(extra + p), n = U16(extra + p + 2);
        const uint8_t* d = extra + p + 4;
        if (p + 4 + n > length) break;
        if (id == 0x0001) {
            // ZIP64 sizes: each present only where the 32-bit field is full (a
            // local header has both sizes).
            uint32_t q = 0;
            // The values are packed without gaps, so q moves only past those that are present. In
            // a central record where just the offset is full, the offset is the first value, at d
            // + 0.
            if ((size32 == 0xFFFFFFFF || !central) && q + 8 <= n) {
                h->size = U64(d + q);
                q += 8;
            }
            if ((compressed32 == 0xFFFFFFFF || !central) && q + 8 <= n) {
                h->compressedSize = U64(d + q);
                q += 8;
            }
            if (central && offset32 == 0xFFFFFFFF && q + 8 <= n) h->localOffset = U64(d + q);
        } else if (id == 0x5455 && n >= 5 && (d[0] & 1)) {
            // This time replaces an NTFS time found earlier, and the NTFS branch gives way once a
            // time is set, so the order of the two blocks does not matter. The value is signed,
            // which allows times before 1970.
            h->hasUnixTime = true;
            h->unixTime = (int32_t)U32(d + 1);
            h->unixNanoseconds = 0;
        } else if (id == 0x000A && n >= 32 && !h->hasUnixTime) {
            // NTFS times: attribute 1 holds modification, access and creation times.
            uint32_t q = 4;
            while (q + 4 <= n) {
                uint16_t tag = U16(d + q), size = U16(d + q + 2);
                if (q + 4 + size > n) break;
                if (tag == 1 && size >= 8) {
                    uint64_t ticks = U64(d + q + 4);
                    h->hasUnixTime = true;
                    // Ticks are 100 ns long and count from 1601. 116444736000000005 ticks give
                    // second 0 and 500 nanoseconds. The subtraction is signed, so earlier times
                    // come out negative.
                    h->unixTime = (int64_t)(ticks / 10000000) - 11644473600LL;
                    h->unixNanoseconds = (uint32_t)(ticks % 10000000) * 100;
                }
                q += 4 + size;
            }
        } else if ((id == 0x7075 || id == 0x6375) && n >= 5 && d[0] == 1) {
            // Info-ZIP UTF-8 name or comment, valid while the CRC of the plain
            // field still matches.
            std::string& plain = id == 0x7075 ? h->name : h->comment;
            uint32_t crc = (uint32_t)crc32(0, (const Bytef*)plain.data(), (uInt)plain.size());
            // A tool that renames the entry without knowing this block leaves a stale copy behind;
            // the checksum of the plain bytes then differs and the plain text is kept.
            if (crc == U32(d + 1)) {
                plain.assign((const char*)d + 5, n - 5);
                (id == 0x7075 ? h->hasUnicodeName : h->hasUnicodeComment) = true;
            }
        } else if (id == 0x9901 && n >= 7) {
            h->aes = true;
            // AES entries carry method 99 in the header and the real compression method here. If
            // the block is absent, 99 remains.
            h->method = U16(d + 5);
        }
        p += 4 + n;
    }
}

void ClearHeader(ZipHeader* h) {
    h->central = false;
    h->madeBy = 0;
    h->flags = h->method = h->dosTime = h->dosDate = 0;
    h->crc = 0;
    h->compressedSize = h->size = h->localOffset = 0;
    h->externalAttributes = 0;
    h->name.clear();
    h->comment.clear();
    h->hasUnicodeName = h->hasUnicodeComment = false;
    h->hasUnixTime = false;
    h->unixTime = 0;
    h->unixNanoseconds = 0;
    h->aes = false;
    h->dataOffset = h->recordEnd = 0;
}

// Reads n bytes of a record's variable part into a string.
bool ReadBytes(SourceWindow* w, uint64_t offset, uint32_t n, std::string* out) {
    // An empty part succeeds without touching the window, even when it lies at the very end of the
    // source.
    if (n == 0) {
        out->clear();
        return true;
    }
    const uint8_t* p = WindowAt(w, offset, n);
    if (!p) return false;
    out->assign((const char*)p, n);
    return true;
}

}  // namespace

bool ZipReadCentral(SourceWindow* w, uint64_t offset, uint64_t limit, int64_t bias, ZipHeader* h) {
    // Cleared first because ApplyExtra reads the header as well as writing it: a hasUnixTime left
    // from an earlier record would suppress an NTFS time.
    ClearHeader(h);
    // The order of the tests matters: limit - offset would wrap if offset were past the limit.
    if (offset > limit || limit - offset < CENTRAL_SIZE) return false;
    const uint8_t* p = WindowAt(w, offset, CENTRAL_SIZE);
    if (!p || U32(p) != SIG_CENTRAL) return false;
    h->central = true;
    h->madeBy = U16(p + 4);
    h->flags = U16(p + 8);
    h->method = U16(p + 10);
    h->dosTime = U16(p + 12);
    h->dosDate = U16(p + 14);
    h->crc = U32(p + 16);
    uint32_t compressed32 = U32(p + 20), size32 = U32(p + 24);
    uint32_t nameLength = U16(p + 28), extraLength = U16(p + 30), commentLength = U16(p + 32);
    h->externalAttributes = U32(p + 38);
    uint32_t offset32 = U32(p + 42);
    h->compressedSize = compressed32;
    h->size = size32;
    h->localOffset = offset32;
    uint64_t total = (uint64_t)CENTRAL_SIZE + nameLength + extraLength + commentLength;
    // Checked against the directory's limit, not just the source, so that a record's variable
    // parts cannot reach beyond the directory.
    if (limit - offset < total) return false;
    std::string extra;
    if (!ReadBytes(w, offset + CENTRAL_SIZE, nameLength, &h->name) ||
        !ReadBytes(w, offset + CENTRAL_SIZE + nameLength, extraLength, &extra) ||
        !ReadBytes(w, offset + CENTRAL_SIZE + nameLength + extraLength, commentLength, &h->comment))
        return false;
    if (h->method == METHOD_AES) h->aes = true;
    // Has to follow the reading of name and comment, since the Unicode blocks are checked against
    // their bytes and then replace them.
    ApplyExtra((const uint8_t*)extra.data(), extraLength, true, h, size32, compressed32, offset32);
    uint64_t local;
    // The bias is applied after ApplyExtra, which may have put a 64-bit offset in place of the
    // 32-bit one. UINT64_MAX marks an offset that has no valid position.
    h->localOffset = Biased(h->localOffset, bias, &local) ? local : UINT64_MAX;
    h->recordEnd = offset + total;
    return true;
}

namespace {

// Finds the end of deflated data of unknown length by inflating it; answers
// the compressed length, or false when the stream does not end in the source.
bool DeflatedLength(SourceWindow* w, uint64_t start, uint64_t* length, uint64_t* size, uint32_t* crc) {
    z_stream z;
    memset(&z, 0, sizeof z);
    // Negative window bits select raw deflate data, which in a zip has no zlib header or trailer.
    if (inflateInit2(&z, -15) != Z_OK) return false;
    std::vector<uint8_t> out(65536);
    uint64_t pos = start;
    uint64_t produced = 0;
    uint32_t sum = (uint32_t)crc32(0, nullptr, 0);
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        uint64_t left = w->source.size - pos;
        // If pos is past the end, the subtraction above has wrapped; leaving here keeps that value
        // from being used.
        if (pos >= w->source.size) break;
        uint32_t n = left < 16384 ? (uint32_t)left : 16384;
        const uint8_t* in = WindowAt(w, pos, n);
        if (!in) break;
        z.next_in = (Bytef*)in;
        z.avail_in = n;
        // One input piece can expand to far more than the 64 KiB buffer, so it is drained in
        // rounds. The output is overwritten each time, as only its length and checksum are kept.
        while (z.avail_in > 0 && rc != Z_STREAM_END) {
            z.next_out = out.data();
            z.avail_out = (uInt)out.size();
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END) break;
            uint32_t got = (uint32_t)(out.size() - z.avail_out);
            sum = (uint32_t)crc32(sum, out.data(), got);
            produced += got;
        }
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        // Input behind the end of the stream is not counted: if the last piece has 16384 bytes and
        // 16000 are unused, pos moves by 384 and stands right after the compressed data.
        pos += n - z.avail_in;
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) return false;
    *length = pos - start;
    *size = produced;
    *crc = sum;
    return true;
}

// Stored data of unknown length ends at a descriptor whose compressed size
// equals the distance from the data's start.
bool StoredLength(SourceWindow* w, uint64_t start, uint64_t* length) {
    for (uint64_t pos = start; pos + 16 <= w->source.size; pos++) {
        const uint8_t* p = WindowAt(w, pos, 16);
        if (!p) return false;
        // Both the signature and the distance must match, because stored data may itself contain a
        // signature. One found 500 bytes in counts only if its compressed size field says 500.
        if (U32(p) == SIG_DESCRIPTOR && U32(p + 8) == pos - start) {
            *length = pos - start;
            return true;
        }
    }
    return false;
}

}  // namespace

bool ZipReadLocal(SourceWindow* w, uint64_t offset, ZipHeader* h) {
    ClearHeader(h);
    const uint8_t* p = WindowAt(w, offset, LOCAL_SIZE);
    if (!p || U32(p) != SIG_LOCAL) return false;
    h->flags = U16(p + 6);
    h->method = U16(p + 8);
    h->dosTime = U16(p + 10);
    h->dosDate = U16(p + 12);
    h->crc = U32(p + 14);
    uint32_t compressed32 = U32(p + 18), size32 = U32(p + 22);
    uint32_t nameLength = U16(p + 26), extraLength = U16(p + 28);
    h->compressedSize = compressed32;
    h->size = size32;
    h->localOffset = offset;
    std::string extra;
    if (!ReadBytes(w, offset + LOCAL_SIZE, nameLength, &h->name) ||
        !ReadBytes(w, offset + LOCAL_SIZE + nameLength, extraLength, &extra))
        return false;
    if (h->method == METHOD_AES) h->aes = true;
    bool zip64 = false;
    // Whether the extra block has a ZIP64 part decides the width of the sizes in a descriptor, so
    // this is settled before the descriptor is read.
    for (uint32_t q = 0; q + 4 <= extraLength; q += 4 + U16((const uint8_t*)extra.data() + q + 2))
        if (U16((const uint8_t*)extra.data() + q) == 0x0001) zip64 = true;
    ApplyExtra((const uint8_t*)extra.data(), extraLength, false, h, size32, compressed32, 0);
    h->dataOffset = offset + LOCAL_SIZE + nameLength + extraLength;
    // The subtractions from the source size further down rely on this check.
    if (h->dataOffset > w->source.size) return false;

    uint64_t dataEnd;
    if (h->flags & FLAG_DESCRIPTOR) {
        // Sizes and checksum follow the data: find its end, then read them.
        uint64_t length, size = 0;
        uint32_t crc = 0;
        // Encrypted data cannot be inflated to find its end, so such an entry fails when its sizes
        // come only after the data. Stored data may be encrypted, since its end is found by
        // distance alone.
        if (h->method == METHOD_DEFLATED && !(h->flags & FLAG_ENCRYPTED) && !h->aes) {
            if (!DeflatedLength(w, h->dataOffset, &length, &size, &crc)) return false;
        } else if (h->method == METHOD_STORED) {
            if (!StoredLength(w, h->dataOffset, &length)) return false;
        } else {
            return false;
        }
        dataEnd = h->dataOffset + length;
        uint64_t d = dataEnd;
        // The signature is optional. A descriptor is 12 bytes without it and 16 with it, or 20 and
        // 24 when the sizes have 64 bits.
        if (SignatureAt(w, d, SIG_DESCRIPTOR)) d += 4;
        const uint8_t* desc = WindowAt(w, d, zip64 ? 20 : 12);
        if (!desc) return false;
        h->crc = U32(desc);
        h->compressedSize = zip64 ? U64(desc + 4) : U32(desc + 4);
        h->size = zip64 ? U64(desc + 12) : U32(desc + 8);
        // The length found by scanning must agree with the one the descriptor states; otherwise
        // these bytes are not this entry's descriptor.
        if (h->compressedSize != length) return false;
        h->recordEnd = d + (zip64 ? 20 : 12);
    } else {
        if (h->compressedSize > w->source.size - h->dataOffset) return false;
        dataEnd = h->dataOffset + h->compressedSize;
        h->recordEnd = dataEnd;
    }
    return true;
}

bool ZipDataOffset(SourceWindow* w, const ZipHeader& h, uint64_t* dataOffset) {
    if (!h.central) {
        *dataOffset = h.dataOffset;
        return true;
    }
    // The local header's own name and extra lengths are used, as they may differ from those in the
    // central record.
    const uint8_t* p = WindowAt(w, h.localOffset, LOCAL_SIZE);
    if (!p || U32(p) != SIG_LOCAL) return false;
    *dataOffset = h.localOffset + LOCAL_SIZE + U16(p + 26) + U16(p + 28);
    return *dataOffset <= w->source.size;
}

namespace {

enum : uint8_t { HOST_FAT = 0, HOST_UNIX = 3, HOST_NTFS = 10, HOST_VFAT = 14, HOST_OSX = 19 };
enum : uint32_t {
    UNIX_TYPE_MASK = 0170000,
    UNIX_DIRECTORY = 0040000,
    UNIX_REGULAR = 0100000,
    UNIX_LINK = 0120000,
    DOS_DIRECTORY = 0x10,
};

}  // namespace

EntryKind ZipEntryKind(const ZipHeader& h) {
    // A trailing slash settles the kind before any attributes are looked at. It is also the one
    // sign of a directory in a local header, which has no attributes.
    if (!h.name.empty() && (h.name.back() == '/' || h.name.back() == '\\')) return ENTRY_DIRECTORY;
    if (!h.central) return ENTRY_FILE;
    uint8_t host = (uint8_t)(h.madeBy >> 8);
    // Unix archivers keep the file mode in the upper half: 0x81A40000 gives 0100644, a regular
    // file, and 0xA1FF0000 gives 0120777, a link. A mode of 0 says nothing and falls through to a
    // plain file.
    uint32_t mode = h.externalAttributes >> 16;
    if (host == HOST_UNIX && mode != 0) {
        uint32_t type = mode & UNIX_TYPE_MASK;
        if (type == UNIX_DIRECTORY) return ENTRY_DIRECTORY;
        if (type == UNIX_LINK) return ENTRY_LINK;
        if (type != UNIX_REGULAR && type != 0) return ENTRY_SPECIAL;
        return ENTRY_FILE;
    }
    // The DOS directory bit counts only when the entry has no data, so an entry with content stays
    // a file that can be extracted.
    if ((host == HOST_FAT || host == HOST_NTFS || host == HOST_VFAT) && (h.externalAttributes & DOS_DIRECTORY) &&
        h.size == 0)
        return ENTRY_DIRECTORY;
    return ENTRY_FILE;
}

namespace {

uint16_t CodeOf(uint16_t method) {
    switch (method) {
    case METHOD_STORED: return ENTRY_CODE_STORED;
    case METHOD_DEFLATED: return ENTRY_CODE_DEFLATED;
    case METHOD_DEFLATE64: return ENTRY_CODE_DEFLATE64;
    case METHOD_BZIP2: return ENTRY_CODE_BZIP2;
    case METHOD_LZMA: return ENTRY_CODE_LZMA;
    default: return ENTRY_CODE_OTHER;
    }
}

bool HasNonAscii(const std::string& text) {
    for (char c : text)
        if ((uint8_t)c >= 0x80) return true;
    return false;
}

// Names are code page 437 unless flagged UTF-8. Archivers on Unix store the
// bytes of the local names unflagged, which today are UTF-8: such names, when
// they are valid UTF-8, are read as UTF-8 too.
TextKind KindOfText(const std::string& text, bool unicodeExtra, uint16_t flags, uint16_t madeBy) {
    if (unicodeExtra) return TEXT_UTF8;
    bool valid = IsValidUtf8(text.data(), text.size());
    // The flag alone is not enough: flagged text that is not valid UTF-8 falls through to code
    // page 437.
    if ((flags & FLAG_UTF8) && valid) return TEXT_UTF8;
    uint8_t host = (uint8_t)(madeBy >> 8);
    // The unflagged bytes C3 A9 read as one accented letter from a Unix host and as two code page
    // 437 characters from a FAT host.
    if ((host == HOST_UNIX || host == HOST_OSX) && valid && HasNonAscii(text)) return TEXT_UTF8;
    return TEXT_CP437;
}

}  // namespace

void ZipDescribeEntry(const ZipHeader& h, const LocalTimeConverter& local, ArchiveEntry* e) {
    ResetEntry(e);
    e->path = h.name;
    e->pathKind = KindOfText(h.name, h.hasUnicodeName, h.flags, h.madeBy);
    e->text = h.comment;
    e->textKind = KindOfText(h.comment, h.hasUnicodeComment, h.flags, h.madeBy);
    e->size = h.size;
    // The DOS fields are in local time, so a Unix time goes through the converter. The entry's
    // time field below is set from the header without it.
    if (h.hasUnixTime) {
        DosDateTime d = DosFromUnixTime(h.unixTime, local);
        e->dosDate = d.date;
        e->dosTime = d.time;
    } else {
        e->dosDate = h.dosDate;
        e->dosTime = h.dosTime;
    }
    e->time = ZipEntryTime(h);
    e->kind = ZipEntryKind(h);
    e->code = e->kind == ENTRY_DIRECTORY ? (uint16_t)ENTRY_CODE_FOLDER : CodeOf(h.method);
    e->encrypted = (h.flags & (FLAG_ENCRYPTED | FLAG_STRONG_ENCRYPTION)) != 0 || h.aes;
    // h.method is the real method behind AES if its extra block was found. An encrypted deflated
    // entry is therefore marked encrypted but not unsupported.
    e->unsupported = e->kind == ENTRY_FILE && ((h.method != METHOD_STORED && h.method != METHOD_DEFLATED) ||
                                               (h.flags & FLAG_PATCHED));
    if (e->kind == ENTRY_DIRECTORY) e->size = 0;
}

EntryTime ZipEntryTime(const ZipHeader& h) {
    if (h.hasUnixTime) return EntryTimeUnix(h.unixTime, h.unixNanoseconds);
    return EntryTimeDos(h.dosDate, h.dosTime);
}

std::string ZipReadLinkTarget(SourceWindow* w, const ZipHeader& h) {
    bool stored = h.method == METHOD_STORED, deflated = h.method == METHOD_DEFLATED;
    // Both sizes are bounded before anything is allocated from them. Each failure in here yields
    // an empty string, so a caller cannot tell the reasons apart.
    if ((!stored && !deflated) || (h.flags & FLAG_ENCRYPTED) || h.aes || h.compressedSize > LINK_TARGET_MAX ||
        h.compressedSize == 0 || h.size > LINK_TARGET_MAX)
        return std::string();
    uint64_t data;
    std::string packed;
    if (!ZipDataOffset(w, h, &data) || !ReadBytes(w, data, (uint32_t)h.compressedSize, &packed)) return std::string();
    if (stored) return packed;
    // A deflated target, of a size the directory gives.
    std::string target((size_t)h.size, '\0');
    z_stream z;
    memset(&z, 0, sizeof z);
    if (inflateInit2(&z, -15) != Z_OK) return std::string();
    z.next_in = (Bytef*)&packed[0];
    z.avail_in = (uInt)packed.size();
    z.next_out = (Bytef*)&target[0];
    z.avail_out = (uInt)target.size();
    // One call must finish the stream, as the buffer has exactly the stated size. A longer target
    // does not reach Z_STREAM_END, and a shorter one leaves avail_out above 0; both are rejected.
    // A stated size of 0 skips inflating.
    int rc = target.empty() ? Z_STREAM_END : inflate(&z, Z_FINISH);
    bool whole = rc == Z_STREAM_END && z.avail_out == 0;
    inflateEnd(&z);
    return whole ? target : std::string();
}
