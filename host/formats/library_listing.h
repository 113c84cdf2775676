// Listing an archive that libarchive reads, a bounded step at a time, and
// extracting its entries, reading on from the last extraction where the next
// entry lies ahead. Hard links and symbolic links to a regular entry of the
// same archive are listed and extracted with that entry's data; a file that is
// only compressed lists as one entry.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "host/formats/archive_extract.h"
#include "host/formats/archive_listing.h"
#include "host/formats/gzip_index.h"
#include "host/formats/gzip_runs.h"
#include "host/formats/library_reader.h"
#include "host/formats/link_paths.h"

// Bytes of entry data one step passes over at most, so that a step stays short
// inside a large entry of a compressed stream.
enum : uint64_t { LIBRARY_STEP_BUDGET = 16u << 20 };

// Where a listed entry's data is: the number of the archive header that holds
// it (the entry's own, or its link target's), -1 for none.
struct LibraryRecord {
    int64_t dataHeader;
    uint64_t size;
    EntryTime time;  // of the entry whose data it is
};

// An entry listed when the archive ends, after every other.
enum DeferredKind : uint8_t {
    DEFER_SYMLINK,   // a symbolic link met before what it points to
    DEFER_HARDLINK,  // a hard link met before the file it names (or naming none of the archive)
    DEFER_LINKED,    // a cpio file of several links whose data comes with a later link
    DEFER_FLAGGED,   // a device, FIFO or other entry that cannot be saved
};

// Entries that cannot be saved come last, so that saving the whole list in
// archive order saves every file before it meets one of them.
struct DeferredLink {
    ArchiveEntry entry;
    DeferredKind kind;
    std::string path;  // normalized
    std::string target;  // what a link names (a hard link's normalized)
};

struct LibraryListing {
    ByteSource source;
    LibraryReader reader;
    LibraryShape shape;
    std::string singleName;  // the entry name of a file that is only compressed
    bool seekingSkips;       // passing over data costs a seek, not a decompression
    bool inData;             // the current entry's data is being passed over
    bool entryFailed;        // the current entry's data could not be read
    uint64_t dataPassed;     // bytes of the current entry's data passed over
    ArchiveEntry single;     // the entry of a single compressed file, listed once its size is known
    EntryTime singleTime;
    std::vector<LibraryRecord> records;  // by entry number
    LinkTable links;
    std::vector<DeferredLink> deferred;
    size_t drained;  // deferred links listed so far
    bool draining;   // the archive has ended; the deferred links are being listed
    // A tar archive in one gzip stream: where each header begins in its data
    // (by header number), so that a pass can begin there.
    bool tarInGzip;
    std::vector<uint64_t> headerAt;
    // Such an archive is read after its first header through runs of deflate
    // blocks (a tar-only pass over them), unless runsAllowed is cleared
    // before the first step. Where the runs give up, the pass begins anew
    // with libarchive's own reader and reads again, without listing them,
    // the headers up to resumeAt (and its data too when resumeDataToo).
    bool runsAllowed;
    GzipRuns* runs;
    bool resuming;
    bool resumeInData;   // passing over the data of a header read again
    bool resumeDataToo;
    int64_t resumeAt;
    bool listedThroughRuns;  // the listing ended reading through the runs
    ListingWriter writer;
    ListingStatus status;
};

// singleName: what the entry of a file that is only compressed is called (the
// file's own name without its compression suffix).
void LibraryListingOpen(LibraryListing* l, const ByteSource& source, LibraryShape shape,
                        const std::string& singleName, int32_t capacity, ChunkEmitFn emit, void* emitContext);
void LibraryListingClose(LibraryListing* l);
uint32_t LibraryListingStep(LibraryListing* l, uint32_t maxChunks, const ListingEnvironment& env);
bool LibraryListedRecord(const LibraryListing* l, int32_t entry, LibraryRecord* record);

// The name a single compressed file's entry gets: the file name without its
// directory and without a known compression suffix.
std::string SingleEntryName(const std::string& fileName);

struct LibraryExtractor {
    LibraryReader reader;
    // Where a pass begun at a header reads its data; null when passes only
    // begin at the start.
    GzipCursor* cursor;
    // Passes from the start read through runs of blocks, as the listing did
    // to its end (set by the caller once the listing has ended so).
    bool throughRuns;
    GzipRuns* runs;  // the current pass's, when it reads through them
    bool open;
    bool dataRead;    // the data of the reader's current entry has been read
    bool dataEncrypted;  // the reader's current entry's data is encrypted: passed over, never read
    uint32_t passes;  // passes begun over the archive, for a look at what extraction cost
};

void LibraryExtractorInit(LibraryExtractor* x);
void LibraryExtractorClose(LibraryExtractor* x);
// Tells the sink that its file could not be written and answers EXTRACT_FAILED.
uint16_t LibraryWriteFails(const ExtractSink& sink);
// Whether extracting record reads on from where x stands, with no new pass
// over the archive.
bool LibraryExtractReadsOn(const LibraryExtractor* x, const LibraryRecord& record);
// What beginning a pass at a header costs beyond decompressing from a point
// (a new reader and its first blocks), in bytes of data decompressed: an
// entry this near the start is reached by a pass from the start.
enum : uint64_t { LIBRARY_JUMP_MARGIN = 256 * 1024 };
// Whether a pass can begin at any entry's header: the archive is a tar in one
// gzip stream, listed to its end with nothing damaged.
bool LibraryListingSeekable(const LibraryListing* l);
// Whether x, whose cursor reads through index, comes to record's header sooner
// by a pass begun at it (decompressing from the index's nearest point) than
// by reading on.
bool LibraryJumpPays(const LibraryListing* l, GzipIndex* index, const LibraryExtractor* x, const LibraryRecord& record);
// Begins a pass of x at the header that holds record's data, through x's
// cursor; false when it cannot (x is then closed).
bool LibraryExtractorJump(LibraryExtractor* x, const LibraryListing* l, const LibraryRecord& record);
// Writes a listed entry's data; holes of a sparse entry are passed over by
// the sink's skip, or written as zeros when it has none. Damaged data, and
// every error the archive library reports for the entry, fail the entry.
uint16_t LibraryExtract(LibraryExtractor* x, const ByteSource& source, LibraryShape shape, const LibraryRecord& record,
                        const ExtractSink& sink, const ExtractProgress& progress);
