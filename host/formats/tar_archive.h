// tar archives at the byte level, plain or inside gzip: ustar headers, GNU long
// names and links, pax extended headers, and what an entry shows.
#pragma once

#include <stdint.h>

#include <string>

#include "host/formats/archive_record.h"
#include "host/formats/archive_source.h"
#include "host/formats/dos_time.h"
#include "host/formats/gzip_stream.h"

enum : uint32_t { TAR_BLOCK = 512 };

// True when a 512-byte block is a tar header with a valid checksum.
bool TarLooksLikeHeader(const uint8_t* block, uint32_t length);

// A header's numeric field: octal digits, or base-256 when the first byte has
// its high bit set. False when it holds neither.
bool TarParseNumber(const uint8_t* field, uint32_t length, int64_t* value);

// The archive's bytes as one stream, decompressed when the file is gzip.
struct TarStream {
    ByteSource source;
    GzipStream* gzip;  // null for a plain archive
    uint64_t position;
    bool truncated;  // the data ends inside a block or the compressed stream ends early
    bool corrupt;    // the compressed stream is damaged
};

void TarStreamOpen(TarStream* s, const ByteSource& source, bool gzip);
void TarStreamClose(TarStream* s);
// Back to the stream's start (a compressed stream is decompressed anew).
void TarStreamRewind(TarStream* s);
uint32_t TarStreamRead(TarStream* s, void* dest, uint32_t n);
uint64_t TarStreamSkip(TarStream* s, uint64_t n);
// How far the source has been read, for a progress display.
uint64_t TarStreamSourcePosition(const TarStream* s);

struct TarEntryHeader {
    std::string path;
    std::string linkTarget;
    char type;
    uint64_t size;      // bytes of data that follow the header
    uint64_t fileSize;  // the size the entry stands for (a sparse file's full size)
    int64_t mtime;
    bool sparse;
    uint64_t headerOffset;  // stream offset of the entry's first header (long-name and pax headers included)
    uint64_t dataOffset;
};

enum TarNextResult {
    TAR_NEXT_ENTRY,
    TAR_NEXT_PAUSED,  // the step's budget was spent passing over data; call again
    TAR_NEXT_END,     // end of the archive, or damage (see TarParser.damaged)
};

struct TarParser {
    TarStream* stream;
    uint64_t pendingSkip;  // data and padding of the last entry not yet passed over
    bool ended;
    bool damaged;
    // Values that headers before the entry's own header set for it.
    uint64_t chainStart;
    bool inChain;
    bool hasLongName, hasLongLink, hasPaxPath, hasPaxLink, hasPaxSize, hasPaxMtime, paxSparse, hasPaxRealSize;
    std::string longName, longLink, paxPath, paxLink;
    uint64_t paxSize, paxRealSize;
    int64_t paxMtime;
};

void TarParserInit(TarParser* p, TarStream* stream);
// Reads the next entry. budget: decompressed bytes this call may pass over, 
// lowered by what it used.
TarNextResult TarNext(TarParser* p, TarEntryHeader* h, uint64_t* budget);

// A file, a directory, a hard or symbolic link, or another special file
// (device, FIFO, volume label).
EntryKind TarEntryKind(const TarEntryHeader& h);

// What the list shows of an entry; compressed: the archive is inside gzip.
void TarDescribeEntry(const TarEntryHeader& h, bool compressed, const LocalTimeConverter& local, ArchiveEntry* e);
