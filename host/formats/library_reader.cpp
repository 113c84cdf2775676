#include "host/formats/library_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <stdio.h>
#include <string.h>

static la_ssize_t ReadBlock(struct archive*, void* client, const void** buffer) {
    LibraryReader* r = (LibraryReader*)client;
    *buffer = r->buffer.data();
    if (r->position >= r->source.size) return 0;
    uint32_t want = r->aligned ? LIBRARY_READ_BLOCK - (uint32_t)(r->position % LIBRARY_READ_BLOCK) : LIBRARY_READ_BLOCK;
    uint32_t got = r->source.readAt(r->source.context, r->position, r->buffer.data(), want);
    if (got > want) got = 0;
    r->position += got;
    return (la_ssize_t)got;
}

// A skip goes no further than the end: libarchive takes a short skip for a
// truncated archive.
static la_int64_t SkipBytes(struct archive*, void* client, la_int64_t request) {
    LibraryReader* r = (LibraryReader*)client;
    if (request <= 0) return 0;
    uint64_t left = r->source.size - r->position;
    uint64_t n = (uint64_t)request < left ? (uint64_t)request : left;
    r->position += n;
    return (la_int64_t)n;
}

static la_int64_t SeekTo(struct archive*, void* client, la_int64_t offset, int whence) {
    LibraryReader* r = (LibraryReader*)client;
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (int64_t)r->position : (int64_t)r->source.size;
    int64_t to = base + offset;
    if (to < 0 || (uint64_t)to > r->source.size) return ARCHIVE_FATAL;
    r->position = (uint64_t)to;
    return to;
}

static void ReaderReset(LibraryReader* r, const ByteSource& source) {
    r->a = nullptr;
    r->source = source;
    r->position = 0;
    r->buffer.assign(LIBRARY_READ_BLOCK, 0);
    r->header = -1;
    r->failed = true;
    r->encrypted = false;
    r->aligned = false;
    r->through = -1;
}

static void SetCallbacks(struct archive* a, LibraryReader* r) {
    archive_read_set_read_callback(a, ReadBlock);
    archive_read_set_skip_callback(a, SkipBytes);
    archive_read_set_seek_callback(a, SeekTo);
    archive_read_set_callback_data(a, r);
}

bool LibraryReaderOpenTarAt(LibraryReader* r, const ByteSource& data, uint64_t offset, int64_t header) {
    ReaderReset(r, data);
    r->position = offset;
    r->header = header - 1;
    r->aligned = true;
    struct archive* a = archive_read_new();
    if (!a) return false;
    archive_read_support_format_tar(a);
    SetCallbacks(a, r);
    if (archive_read_open1(a) != ARCHIVE_OK) {
        archive_read_free(a);
        return false;
    }
    r->a = a;
    r->failed = false;
    return true;
}

bool LibraryReaderOpenTarThrough(LibraryReader* r, const ByteSource& data, int filter) {
    bool open = LibraryReaderOpenTarAt(r, data, 0, 0);
    r->through = filter;
    return open;
}

bool LibraryReaderOpen(LibraryReader* r, const ByteSource& source, LibraryShape shape) {
    ReaderReset(r, source);
    if (shape == LIBRARY_NONE) return false;
    struct archive* a = archive_read_new();
    if (!a) return false;
    archive_read_support_filter_all(a);
    if (shape == LIBRARY_SINGLE) {
        archive_read_support_format_raw(a);
    } else {
        // Every archive format but mtree, whose text lines would make an
        // archive of any text file.
        archive_read_support_format_7zip(a);
        archive_read_support_format_ar(a);
        archive_read_support_format_cab(a);
        archive_read_support_format_cpio(a);
        archive_read_support_format_empty(a);
        archive_read_support_format_iso9660(a);
        archive_read_support_format_lha(a);
        archive_read_support_format_rar(a);
        archive_read_support_format_rar5(a);
        archive_read_support_format_tar(a);
        archive_read_support_format_warc(a);
        archive_read_support_format_xar(a);
        archive_read_support_format_zip(a);
        // RAR names without the Unicode flag are bytes of no stated
        // character set: read one byte to one character, so that the listing
        // gets the bytes themselves back (UTF-8, as rar on Unix writes them).
        archive_read_set_format_option(a, "rar", "hdrcharset", "ISO-8859-1");
    }
    SetCallbacks(a, r);
    if (archive_read_open1(a) != ARCHIVE_OK) {
        archive_read_free(a);
        return false;
    }
    // Raw reading takes any bytes; it stands for a file only when a
    // decompression filter recognised them.
    if (shape == LIBRARY_SINGLE && archive_filter_count(a) < 2) {
        archive_read_free(a);
        return false;
    }
    r->a = a;
    r->failed = false;
    return true;
}

void LibraryReaderClose(LibraryReader* r) {
    if (r->a) archive_read_free(r->a);
    r->a = nullptr;
    r->failed = true;
    r->buffer.clear();
    r->buffer.shrink_to_fit();
}

// The largest stream of zeros still taken for an empty tar archive: the two
// end blocks padded to a record, whatever the blocking factor.
enum : uint64_t { EMPTY_TAR_LIMIT = 1u << 20 };

// Whether the decompressed stream of a source is an empty tar archive: zeros
// only, at least the two end blocks and no longer than a record. libarchive
// takes any stream that begins with a zero block for a tar archive that ends
// there, so a compressed file whose data begins with 512 zeros, or holds
// nothing but zeros, would list as an archive without entries.
static bool StreamIsEmptyTar(const ByteSource& source) {
    LibraryReader r;
    bool empty = false;
    struct archive_entry* entry;
    if (LibraryReaderOpen(&r, source, LIBRARY_SINGLE) && archive_read_next_header(r.a, &entry) == ARCHIVE_OK) {
        uint64_t total = 0;
        empty = true;
        for (;;) {
            const void* block;
            size_t size;
            la_int64_t offset;
            int result = archive_read_data_block(r.a, &block, &size, &offset);
            if (result == ARCHIVE_EOF) break;
            if (result != ARCHIVE_OK && result != ARCHIVE_WARN) {
                empty = false;
                break;
            }
            const uint8_t* p = (const uint8_t*)block;
            for (size_t i = 0; i < size && empty; i++) empty = p[i] == 0;
            total += size;
            if (!empty || total > EMPTY_TAR_LIMIT) {
                empty = false;
                break;
            }
        }
        empty = empty && total >= 1024 && total % 512 == 0;
    }
    LibraryReaderClose(&r);
    return empty;
}

// Whether the source begins with the signature of a compressed stream that
// libarchive decompresses (gzip, compress, bzip2, xz, lzip, zstd, lz4).
static bool BeginsCompressed(const ByteSource& source) {
    static const struct {
        uint8_t bytes[6];
        uint32_t length;
    } kSignatures[] = {
        {{0x1F, 0x8B}, 2},        {{0x1F, 0x9D}, 2},        {{'B', 'Z', 'h'}, 3},
        {{0xFD, '7', 'z', 'X', 'Z', 0x00}, 6},              {{'L', 'Z', 'I', 'P'}, 4},
        {{0x28, 0xB5, 0x2F, 0xFD}, 4},                      {{0x04, 0x22, 0x4D, 0x18}, 4},
    };
    uint8_t head[6] = {0};
    uint32_t got = source.size > 0 ? source.readAt(source.context, 0, head, sizeof head) : 0;
    for (const auto& s : kSignatures)
        if (got >= s.length && got <= sizeof head && memcmp(head, s.bytes, s.length) == 0) return true;
    return false;
}

LibraryShape LibraryIdentify(const ByteSource& source, int* format, int* filter) {
    LibraryReader r;
    for (LibraryShape shape : {LIBRARY_ARCHIVE, LIBRARY_SINGLE}) {
        bool open = LibraryReaderOpen(&r, source, shape);
        bool single = false;
        if (open) {
            // libarchive names the format once it has read a header.
            struct archive_entry* entry;
            int first = archive_read_next_header(r.a, &entry);
            *format = first == ARCHIVE_FATAL ? 0 : LibraryFormat(&r);
            *filter = LibraryOuterFilter(&r);
            // A compressed "tar archive" that ends at once is one compressed
            // file of data that begins with zeros, unless it is an empty tar
            // archive. (A compressed empty file has no data to list.)
            single = shape == LIBRARY_ARCHIVE && first == ARCHIVE_EOF && *filter != ARCHIVE_FILTER_NONE &&
                     (*format & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR;
        }
        LibraryReaderClose(&r);
        if (single && StreamIsEmptyTar(source)) single = false;
        if (single) continue;
        if (open) return shape;
    }
    *format = 0;
    *filter = ARCHIVE_FILTER_NONE;
    // A compressed stream cut before libarchive could read any of it is one
    // damaged compressed file, not something unknown.
    return BeginsCompressed(source) ? LIBRARY_SINGLE : LIBRARY_NONE;
}

enum : uint64_t { TAR_BLOCK = 512 };

// A tar read straight from the file may end at a block boundary without its
// end blocks, and libarchive then reports a clean end even when the bytes
// behind are the start of a header that was cut: less than a block that is
// not all zeros. With a whole block left behind, libarchive stopped at an end
// block of zeros, and what lies beyond the archive's end (a stray byte in the
// second end block, say) is not looked at, as tar itself does.
static bool EndsCleanly(LibraryReader* r) {
    if (LibraryOuterFilter(r) != ARCHIVE_FILTER_NONE) return true;
    if ((LibraryFormat(r) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_TAR) return true;
    int64_t taken = archive_filter_bytes(r->a, -1);
    if (taken < 0 || (uint64_t)taken >= r->source.size) return true;
    uint64_t left = r->source.size - (uint64_t)taken;
    if (left >= TAR_BLOCK) return true;
    uint32_t got = r->source.readAt(r->source.context, (uint64_t)taken, r->buffer.data(), (uint32_t)left);
    if (got != left) return false;
    for (uint32_t i = 0; i < got; i++)
        if (r->buffer[i] != 0) return false;
    return true;
}

LibraryNext LibraryReaderNext(LibraryReader* r, struct archive_entry** entry) {
    if (r->failed || !r->a) return LIBRARY_DAMAGED;
    int result = archive_read_next_header(r->a, entry);
    if (result == ARCHIVE_EOF) {
        r->failed = true;
        return EndsCleanly(r) ? LIBRARY_END : LIBRARY_DAMAGED;
    }
    // A warning still yields the entry (an odd field, a name that did not
    // convert); anything worse ends the pass.
    if (result != ARCHIVE_OK && result != ARCHIVE_WARN) {
        r->failed = true;
        // libarchive says so only in its message.
        const char* why = archive_error_string(r->a);
        r->encrypted = why && strstr(why, "encrypted") != nullptr;
        return LIBRARY_DAMAGED;
    }
    r->header++;
    return LIBRARY_ENTRY;
}

int LibraryOuterFilter(const LibraryReader* r) {
    if (r->through >= 0) return r->through;
    int count = archive_filter_count(r->a);
    // Filter 0 feeds the format reader; the last one is the file itself.
    return count >= 2 ? archive_filter_code(r->a, 0) : ARCHIVE_FILTER_NONE;
}

int LibraryFormat(const LibraryReader* r) { return archive_format(r->a); }

const char* LibraryFormatName(const LibraryReader* r) {
    const char* name = archive_format_name(r->a);
    return name ? name : "";
}

bool LibrarySkipsBySeeking(const LibraryReader* r) {
    // Without a compression over the whole stream, each format passes over an
    // entry's data by seeking (tar, cpio, ar, ZIP, ISO 9660) or by not
    // decompressing it until it is read (7z).
    return LibraryOuterFilter(r) == ARCHIVE_FILTER_NONE;
}
