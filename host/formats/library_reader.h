// One pass of libarchive over an archive's bytes: the read, skip and seek
// callbacks over a ByteSource, every format and compression the library
// knows, and, for a file that is only compressed, its one stream of data.
#pragma once

#include <stdint.h>

#include <vector>

#include "host/formats/archive_source.h"

struct archive;
struct archive_entry;

enum LibraryShape : uint8_t {
    LIBRARY_NONE,     // nothing libarchive reads
    LIBRARY_ARCHIVE,  // an archive of entries, compressed or not
    LIBRARY_SINGLE,   // one compressed file (.gz, .xz, .bz2, .zst, ...) that holds no archive
};

enum : uint32_t { LIBRARY_READ_BLOCK = 65536 };

struct LibraryReader {
    struct archive* a;
    ByteSource source;
    uint64_t position;  // where the next read callback reads
    std::vector<uint8_t> buffer;
    int64_t header;  // number of the last header this pass read, -1 before the first
    bool failed;     // the pass cannot go on
    bool encrypted;  // it stopped at headers that are encrypted (a 7z archive's directory)
    // Reads end where blocks of LIBRARY_READ_BLOCK of the source end, as
    // libarchive's own decompression gives a stream's data: a pass over the
    // data begun in its middle meets blocks where one from the start does.
    bool aligned;
    // The compression the pass reads through on its own (a tar-only pass
    // over the decompressed data), -1 when libarchive decompresses.
    int through;
};

// Identifies what libarchive can read of a source; *format is then the
// format's ARCHIVE_FORMAT_... code (0 when not even the first header could be
// read) and *filter the compression over it.
LibraryShape LibraryIdentify(const ByteSource& source, int* format, int* filter);

// Starts a pass; false when libarchive does not read the source as that shape.
bool LibraryReaderOpen(LibraryReader* r, const ByteSource& source, LibraryShape shape);
// Starts a pass over the data of a tar archive (no compression over it) at
// offset, where the header numbered header begins.
bool LibraryReaderOpenTarAt(LibraryReader* r, const ByteSource& data, uint64_t offset, int64_t header);
// Starts a pass over the decompressed data of a tar archive compressed with
// filter (ARCHIVE_FILTER_...), from its start: the pass shows that filter as
// its compression, as one of libarchive's own would.
bool LibraryReaderOpenTarThrough(LibraryReader* r, const ByteSource& data, int filter);
void LibraryReaderClose(LibraryReader* r);

enum LibraryNext {
    LIBRARY_ENTRY,
    LIBRARY_END,
    LIBRARY_DAMAGED,  // a header could not be read; the pass is over
};

// Reads the next header; the data of the previous entry not yet read is passed over.
LibraryNext LibraryReaderNext(LibraryReader* r, struct archive_entry** entry);

// The compression filter of the pass (ARCHIVE_FILTER_...) over the source's bytes.
int LibraryOuterFilter(const LibraryReader* r);
// The format of the pass (ARCHIVE_FORMAT_...) and its name for the current entry.
int LibraryFormat(const LibraryReader* r);
const char* LibraryFormatName(const LibraryReader* r);

// Whether passing over an entry's data is cheap (a seek, or decompression put
// off until the data is read): true when no compression covers the whole
// stream, whose data must be decompressed on the way.
bool LibrarySkipsBySeeking(const LibraryReader* r);
