// ZIP archives at the byte level: the end record (ZIP64 too), central directory
// records with their extra fields, local headers, and what an entry shows.
#pragma once

#include <stdint.h>

#include <string>

#include "host/formats/archive_extract.h"
#include "host/formats/archive_record.h"
#include "host/formats/archive_source.h"
#include "host/formats/dos_time.h"

enum ZipDirectoryResult {
    ZIP_DIRECTORY_FOUND,
    ZIP_DIRECTORY_MISSING,  // no end record: not a ZIP, or one cut short
    ZIP_DIRECTORY_SPANNED,  // one part of an archive spread over several files
};

struct ZipDirectory {
    uint64_t start;       // source offset of the first central record
    uint64_t end;         // where the central records end, by the stated size
    uint64_t limit;       // where the end records begin: no central record goes past it
    uint64_t entryCount;  // the count the end record gives
    int64_t bias;         // added to offsets stored in the archive (data in front of it)
    bool zip64;
};

ZipDirectoryResult ZipFindDirectory(const ByteSource& source, ZipDirectory* dir);

// True when the source begins like a ZIP archive (a local header or an empty
// archive's end record).
bool ZipLooksLikeArchive(const uint8_t* head, uint32_t length);

// One central directory record, or one local header, with the extra fields
// that matter already applied.
struct ZipHeader {
    bool central;
    uint16_t madeBy;  // host system in the high byte; 0 for a local header
    uint16_t flags;
    uint16_t method;  // the real method, also for AES-encrypted entries
    uint16_t dosTime, dosDate;
    uint32_t crc;
    uint64_t compressedSize, size;
    uint64_t localOffset;  // source offset of the entry's local header (bias applied)
    uint32_t externalAttributes;
    std::string name, comment;
    bool hasUnicodeName, hasUnicodeComment;  // name and comment are then UTF-8 from extra fields
    bool hasUnixTime;
    int64_t unixTime;
    uint32_t unixNanoseconds;  // below the second, from an NTFS time
    bool aes;
    uint64_t dataOffset;  // local headers: where the entry's data begins
    uint64_t recordEnd;   // offset just behind the record (a local entry: behind its data and descriptor)
};

// Reads the central record at offset; false when there is none or it runs past limit.
bool ZipReadCentral(SourceWindow* w, uint64_t offset, uint64_t limit, int64_t bias, ZipHeader* h);

// Reads the local header at offset and finds where its data ends, also when the
// sizes follow the data in a descriptor; false when that cannot be done.
bool ZipReadLocal(SourceWindow* w, uint64_t offset, ZipHeader* h);

// Where the data of an entry begins, from its local header; false when the
// local header is missing.
bool ZipDataOffset(SourceWindow* w, const ZipHeader& h, uint64_t* dataOffset);

// A file, a directory (a name ending in a separator, or the system's
// directory attribute), a symbolic link or another special file.
EntryKind ZipEntryKind(const ZipHeader& h);

// The entry's time as unzip gives it: the Unix or NTFS time of an extra
// field, else the DOS time, which is local time.
EntryTime ZipEntryTime(const ZipHeader& h);

// What the list shows of an entry.
void ZipDescribeEntry(const ZipHeader& h, const LocalTimeConverter& local, ArchiveEntry* e);

// The target of a symbolic link entry stored by a Unix system, when it can be
// read cheaply (stored or deflated, of at most 4,096 bytes); empty otherwise.
std::string ZipReadLinkTarget(SourceWindow* w, const ZipHeader& h);
