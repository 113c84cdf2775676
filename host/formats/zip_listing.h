// Listing a ZIP archive into the section a bounded step at a time: the central
// directory record by record, or, for an archive whose directory is missing
// (one cut short), its local headers one after the other.
#pragma once

#include <stdint.h>

#include <map>
#include <vector>

#include "host/formats/archive_listing.h"
#include "host/formats/archive_source.h"
#include "host/formats/link_paths.h"
#include "host/formats/zip_archive.h"

// A symbolic link whose target is not in the archive, or not yet known, when
// its record is read: it is listed once the directory has been read through.
struct ZipDeferredLink {
    ArchiveEntry entry;
    uint64_t record;  // its own record
    std::string path;  // normalized
    std::string target;
};

struct ZipListing {
    SourceWindow* window;
    ZipDirectory directory;
    bool localScan;  // entries come from local headers
    uint64_t next;   // offset of the next record
    uint64_t end;    // where the records end
    uint64_t recordsRead;
    std::vector<uint64_t> records;  // record offset of each listed entry (a link's: its target's), by entry number
    // Symbolic links stand for the file they name inside the archive. The
    // table of names is made when the first link is met, from the records
    // before it, and kept from then on; an archive without links needs none.
    bool linksKnown;
    LinkTable links;
    std::vector<ZipDeferredLink> deferred;
    size_t drained;  // deferred links listed so far
    // Where the entries listed so far lie at least (local header and data), by
    // start: an entry reaching into one of them shares another's data. Those
    // that begin after every earlier one (all of them in an archive written
    // front to back) are kept in order in a vector, the others in a map; no
    // two of all of them overlap.
    std::vector<std::pair<uint64_t, uint64_t>> spansInOrder;
    std::map<uint64_t, uint64_t> spans;
    std::vector<int32_t> refused;  // ascending numbers of the entries that share data
    ListingWriter writer;
    ListingStatus status;
};

// False when the source is not a ZIP archive.
bool ZipListingOpen(ZipListing* z, const ByteSource& source, int32_t capacity, ChunkEmitFn emit, void* emitContext);
void ZipListingClose(ZipListing* z);
// Lists entries until maxChunks chunks more have been emitted or the archive
// is done; answers how many chunks were emitted. Symbolic links that name a
// file of the archive are listed as that file (and extracted with its data);
// those that name none, and those met before their file, come after every
// other entry.
uint32_t ZipListingStep(ZipListing* z, uint32_t maxChunks, const ListingEnvironment& env);
// The header of a listed entry, read again; false for a number not listed.
bool ZipListedHeader(ZipListing* z, int32_t entry, ZipHeader* h);
// Whether a listed entry was refused for sharing another entry's data.
bool ZipEntryRefused(const ZipListing* z, int32_t entry);
