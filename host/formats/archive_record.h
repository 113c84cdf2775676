// One archive entry as the archive parsers describe it, and its entry record in
// the section: name and directory split, texts in the system's code page, size
// clamped, and the flag letters that make the engine refuse an entry.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "host/formats/archive_extract.h"
#include "host/formats/chunk_builder.h"
#include "host/formats/name_codec.h"

enum TextKind : uint8_t {
    TEXT_UTF8 = 0,    // UTF-8
    TEXT_CP437 = 1,   // the IBM PC code page (ZIP names without the UTF-8 flag)
    TEXT_LATIN1 = 2,  // ISO 8859-1 (tar names that are not UTF-8)
};

enum EntryKind : uint8_t {
    ENTRY_FILE = 0,
    ENTRY_DIRECTORY = 1,
    ENTRY_LINK = 2,     // symbolic or hard link
    ENTRY_SPECIAL = 3,  // device, FIFO, volume label
};

// Values of the code field: the storage method shown with each entry.
enum : uint16_t {
    ENTRY_CODE_STORED = 0,
    ENTRY_CODE_DEFLATED = 1,
    ENTRY_CODE_DEFLATE64 = 2,
    ENTRY_CODE_BZIP2 = 3,
    ENTRY_CODE_LZMA = 4,
    ENTRY_CODE_FOLDER = 5,
    ENTRY_CODE_OTHER = 6,
};

struct ArchiveEntry {
    std::string path;  // full name inside the archive, directories included
    TextKind pathKind;
    std::string text;  // comment or link description, may be empty
    TextKind textKind;
    uint64_t size;
    uint16_t dosDate, dosTime;
    EntryTime time;  // as exactly as the archive holds it (for a directory's when saving)
    uint16_t code;
    EntryKind kind;
    bool encrypted;
    bool unsupported;  // a storage method the kit cannot decompress
    bool sharesData;   // its data lies inside another entry's: refused, as a bomb of copies would be
};

void ResetEntry(ArchiveEntry* e);

// Writes characters in the system's code page. Characters the code page lacks
// become its replacement character, never a path separator or a dot.
typedef CharEncoder TextCodec;

// The directory part and the last component of an entry's path. Both '/' and
// '\' separate; separators at the end (a directory's name) are dropped.
void SplitEntryPath(const std::string& path, std::string* directory, std::string* name);

// The folder an entry belongs in, in the system's code page and not cut: a
// file's directory, or a directory entry's own path.
std::string EntryFolderText(const ArchiveEntry& e, const TextCodec& codec);

// The flag letters of an entry the engine must refuse, empty for one it may
// extract: 'T' first, then 'T' in place 4 for encryption, 2 for an unsupported
// method, 3 for a link, directory or special file; 'T' alone for an entry whose
// data overlaps another's.
std::string EntryFlags(const ArchiveEntry& e);

// Sizes from 0xFFFFFFFF up (0xFFFFFFFF is the reserved value) become 0xFFFFFFFE;
// the record then holds the whole size in ARCF_SIZE64 as well.
uint32_t ClampEntrySize(uint64_t size);

// Writes the record of an entry, its texts converted into the system's code
// page and each cut on a character boundary to what a field holds. Fields whose
// data holds the bytes 0xFF 0xFF go last: a chunk's last record is read up to
// the first such pair. Answers what the conversion changed in the entry's name
// or directory (TEXT_REPLACED, TEXT_CUT).
uint32_t ComposeEntryRecord(const ArchiveEntry& e, const TextCodec& codec, RecordBuilder* r);

// True when a record read up to its first 0xFF 0xFF pair keeps all its fields,
// that is when no field begins behind that pair.
bool RecordSafeAsLast(const uint8_t* record, uint32_t length);
