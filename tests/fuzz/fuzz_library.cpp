// Arbitrary bytes through the kit's listing over libarchive, checked against a
// plain pass of libarchive over the same bytes: the listing ends, every chunk
// reads back, it lists each entry the plain pass reads (directories aside; the
// folder index holds them all, past the list's capacity too),
// and the first entries extract to the bytes the plain pass reads, holes of
// sparse entries filled with zeros.
#include <archive.h>
#include <archive_entry.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "host/formats/folder_index.h"
#include "host/formats/library_listing.h"
#include "tests/fuzz/archive_fuzz.h"

namespace {

enum : uint64_t { DATA_LIMIT = 1u << 20 };
enum : size_t { COMPARED_ENTRIES = 8 };

struct PlainEntry {
    bool directory;
    bool regular;
    bool readable;  // its data was read through without an error
    std::string data;
};

// What libarchive itself reads, entry after entry. The data of each entry is
// passed over as the listing passes over it (skipped where that is a seek,
// else read through), so that the entries met are those the listing meets:
// for a streamed ZIP, skipping and reading an entry's data can end it at
// different bytes and so meet different entries after it. With readHeader,
// the pass reads and keeps that header's data and ends there.
std::vector<PlainEntry> PlainPass(const ByteSource& source, LibraryShape shape, int64_t readHeader = -1) {
    std::vector<PlainEntry> out;
    LibraryReader r;
    if (!LibraryReaderOpen(&r, source, shape)) {
        LibraryReaderClose(&r);
        return out;
    }
    struct archive_entry* ae;
    while (LibraryReaderNext(&r, &ae) == LIBRARY_ENTRY) {
        PlainEntry e;
        // As the listing takes them: an entry without a type whose name ends
        // with '/' and that holds nothing is a directory.
        const char* name = archive_entry_pathname(ae);
        size_t nameLength = name ? strlen(name) : 0;
        bool untyped = archive_entry_filetype(ae) == 0 || archive_entry_filetype(ae) == AE_IFREG;
        e.directory = archive_entry_filetype(ae) == AE_IFDIR ||
                      (untyped && nameLength > 0 && name[nameLength - 1] == '/' &&
                       !(archive_entry_size_is_set(ae) && archive_entry_size(ae) > 0));
        e.regular = (archive_entry_filetype(ae) == AE_IFREG || archive_entry_filetype(ae) == 0) && !archive_entry_hardlink(ae);
        e.readable = true;
        const bool keep = r.header == readHeader;
        if ((!keep && LibrarySkipsBySeeking(&r)) || archive_entry_is_data_encrypted(ae)) {
            e.readable = false;
            out.push_back(e);
            if (archive_read_data_skip(r.a) == ARCHIVE_FATAL) break;
            continue;
        }
        const void* block;
        size_t size;
        la_int64_t offset;
        int result;
        while ((result = archive_read_data_block(r.a, &block, &size, &offset)) == ARCHIVE_OK ||
               result == ARCHIVE_WARN) {
            if (!keep) continue;
            if (offset < 0 || (uint64_t)offset + size > DATA_LIMIT) {
                e.readable = false;
                break;
            }
            if (e.data.size() < (size_t)offset) e.data.resize((size_t)offset, '\0');
            e.data.append((const char*)block, size);
        }
        if (result != ARCHIVE_EOF) e.readable = false;
        int64_t full = archive_entry_size_is_set(ae) ? (int64_t)archive_entry_size(ae) : 0;
        if (e.readable && full > 0 && (uint64_t)full <= DATA_LIMIT && e.data.size() < (size_t)full)
            e.data.resize((size_t)full, '\0');
        out.push_back(e);
        if (result == ARCHIVE_FATAL || keep) break;
    }
    LibraryReaderClose(&r);
    return out;
}

struct Collected {
    std::string data;
};

bool Collect(void* context, const void* data, uint32_t length) {
    Collected* c = (Collected*)context;
    if (c->data.size() + length > DATA_LIMIT) return false;
    c->data.append((const char*)data, length);
    return true;
}

}  // namespace

// libarchive sizes some buffers by header fields before it reads what they
// announce, and a bogus field asks for gigabytes that it never fills (on the
// 32-bit platform the allocation just fails). Such an allocation is not a
// finding; memory really used stays under the run's limit.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args;
    static char limit[] = "-malloc_limit_mb=65536";
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, limit);
    args.push_back(nullptr);
    *argc = (int)args.size() - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemorySpan span = {data, size};
    ByteSource source = MemorySource(&span);
    int format, filter;
    LibraryShape shape = LibraryIdentify(source, &format, &filter);
    if (shape == LIBRARY_NONE) return 0;
    // A ZIP archive that is not inside a compressed stream is read by the
    // kit's own reader (fuzz_zip), never through libarchive, whose streamed
    // reading of it can end an entry at other bytes when it reads the data
    // than when it skips it.
    if (shape == LIBRARY_ARCHIVE && (format & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP &&
        filter == ARCHIVE_FILTER_NONE)
        return 0;

    LibraryListing listing;
    int32_t next = 0;
    LibraryListingOpen(&listing, source, shape, "data", 200, archive_fuzz::CheckChunk, &next);
    FolderIndex index;
    FolderIndexInit(&index);
    ListingAttachFolders(&listing.writer, &listing.status, &index);
    ListingEnvironment env = ListingEnvironmentOf(test_code_pages::EncodeDoubleByte, nullptr);
    archive_fuzz::StepToEnd(listing.status, next, [&] { LibraryListingStep(&listing, 1, env); });

    std::vector<PlainEntry> plain = PlainPass(source, shape);
    uint64_t entries = 0;
    for (const PlainEntry& e : plain) entries += e.directory ? 0 : 1;
    if (listing.status.listed + listing.status.leftOut != entries) abort();
    // The folder index holds every file, each in one folder, beyond the list's capacity too.
    uint64_t inFolders = 0;
    for (const IndexedFolder& f : index.folders) inFolders += f.files;
    if (FolderIndexEntries(&index) != entries || inFolders != entries) abort();

    // The first entries that are plain regular files of their own, listed in
    // archive order before any link waits, extract as a plain pass that
    // reaches them the same way reads them.
    LibraryExtractor extractor;
    LibraryExtractorInit(&extractor);
    extractor.throughRuns = listing.listedThroughRuns;
    for (size_t i = 0; i < listing.status.listed && i < COMPARED_ENTRIES; i++) {
        LibraryRecord record;
        if (!LibraryListedRecord(&listing, (int32_t)i, &record)) abort();
        if (record.dataHeader < 0) continue;
        std::vector<PlainEntry> read = PlainPass(source, shape, record.dataHeader);
        if ((size_t)record.dataHeader >= read.size()) continue;
        const PlainEntry& p = read[(size_t)record.dataHeader];
        Collected out;
        uint16_t result = LibraryExtract(&extractor, source, shape, record, ExtractSink{&out, Collect, nullptr, nullptr, nullptr},
                                         archive_fuzz::NoProgress());
        if (result == EXTRACT_OK && p.regular && p.readable && p.data.size() <= DATA_LIMIT && out.data != p.data)
            abort();
    }
    LibraryExtractorClose(&extractor);
    LibraryListingClose(&listing);
    return 0;
}
