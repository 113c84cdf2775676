// The host kit's chunk library: a store of document sections written by a
// producer (an archive filter or a test) and read by the engine.
#pragma once

#include <stdint.h>

// What the engine imports (CHLockSectionInfo ... CHDoFilterSpecial) is declared,
// with its conventions, in the public header.
#include "vovav/host_libs.h"
#include "vovav/protocol.h"

// --- The kit's own interface for producers.
enum : uint32_t {
    KIT_SECTION_ARCHIVE = SECTION_ARCHIVE,
    KIT_SECTION_COMPLETE = SECTION_FLAG_COMPLETE,
    KIT_SECTION_END = SECTION_FLAG_END,
    KIT_ROW_LISTABLE = CHUNK_ROW_LISTABLE,
};

// A document holds sections; its handle is the filter handle the engine passes back.
QTVCH_API uint32_t __cdecl CHKitCreateDocument(void);
QTVCH_API void __cdecl CHKitDestroyDocument(uint32_t filter);
// Adds an empty section of the given type; 0 on success.
QTVCH_API int32_t __cdecl CHKitAddSection(uint32_t filter, uint32_t section, uint32_t type);
// Appends one laid-out chunk of 4,096 bytes holding entries first..last; the row
// gets the given flags. Returns the chunk's number, or -1.
QTVCH_API int32_t __cdecl CHKitAppendChunk(uint32_t filter, uint32_t section, const uint8_t* chunk,
                                            int32_t firstEntry, int32_t lastEntry, uint32_t rowFlags);
QTVCH_API void __cdecl CHKitSetRowFlags(uint32_t filter, uint32_t section, uint32_t chunk, uint32_t flags);
// Sets the section information's flags word (offset 0x42).
QTVCH_API void __cdecl CHKitSetSectionFlags(uint32_t filter, uint32_t section, uint32_t flags);
// Writes bytes into the section information block (for tests of odd sections).
QTVCH_API void __cdecl CHKitPatchSectionInfo(uint32_t filter, uint32_t section, uint32_t offset,
                                              const void* bytes, uint32_t length);
// Chunks appended but not yet in the table (the table was locked when it had to grow).
QTVCH_API uint32_t __cdecl CHKitPendingChunks(uint32_t filter, uint32_t section);
// Copies the record of an entry of a section's published chunks (at most size
// bytes) and answers its length; 0 when no chunk holds the entry.
QTVCH_API uint32_t __cdecl CHKitEntryRecord(uint32_t filter, uint32_t section, int32_t entry, uint8_t* out,
                                            uint32_t size);

// Extraction. The progress callback is the engine's: it returns 1 to stop.
typedef ExtractProgressFn CHKitProgressFn;
// Writes entry `entry` into the Win32 file handle `file`; answers the result code
// (0 success, 2 damaged entry, anything else another failure).
typedef uint16_t(__cdecl* CHKitExtractFn)(void* context, int16_t entry, void* file, CHKitProgressFn progress,
                                           void* progressRecord);
// Leaves the storage name of an entry in out (256 bytes, NUL-terminated).
typedef void(__cdecl* CHKitStorageNameFn)(void* context, int16_t entry, char* out);
QTVCH_API void __cdecl CHKitSetExtractor(uint32_t filter, CHKitExtractFn extract, CHKitStorageNameFn storageName,
                                          void* context);

// --- Archive filters and the demo section, run a bounded step at a time.
enum : uint32_t {
    KIT_KIND_NONE = 0,
    KIT_KIND_ZIP = 1,
    KIT_KIND_TAR = 2,
    KIT_KIND_TAR_GZIP = 3,
    KIT_KIND_OLE = 4,
    KIT_KIND_DEMO = 5,
    KIT_KIND_LIBRARY = 6,     // another format read through libarchive (7z, CAB, ISO 9660, cpio, ar, RAR, ...)
    KIT_KIND_COMPRESSED = 7,  // a file that is only compressed (.gz, .xz, .bz2, .zst, ...)
};

struct CHKitFilterStatus {
    uint32_t kind;            // KIT_KIND_...
    uint32_t entriesListed;   // entries written to the section so far
    uint32_t entriesLeftOut;  // entries beyond what 16-bit entry numbers can hold
    uint32_t bytesDone;       // how far the filter has read, for a progress display
    uint32_t bytesTotal;
    uint32_t complete;        // 1 when the section is complete
    char message[256];        // what the user should be told (a damaged or truncated archive), or empty
    uint32_t damaged;         // 1 when the section ends before the archive does: not everything could be listed
};

// Opens an archive file, identified by its content, as a document whose section 0
// the filter fills; 0 when the file is not an archive the kit reads.
QTVCH_API uint32_t __cdecl CHKitOpenArchive(const char* path);
// A document holding generated demo entries.
QTVCH_API uint32_t __cdecl CHKitOpenDemo(uint32_t entries);
// Lets the document's filter produce up to maxChunks more chunks; answers how many it made.
QTVCH_API uint32_t __cdecl CHKitProduce(uint32_t filter, uint32_t maxChunks);
QTVCH_API void __cdecl CHKitGetStatus(uint32_t filter, CHKitFilterStatus* status);
// The host's file type for the document's view (1805 for OLE storages, else 0).
QTVCH_API uint16_t __cdecl CHKitFileType(uint32_t filter);
// The entries the document's extraction has written whole so far (a host's
// scripted run tells from it where a save stopped).
QTVCH_API uint32_t __cdecl CHKitExtractionsDone(uint32_t filter);

// --- The folders of an archive document, known as the filter reads. Folder 0
// is the archive's root; a folder's files can be shown in a document of their
// own, one numbered part of at most 32,767 entries at a time.
struct CHKitFolder {
    int32_t parent;       // -1 for the root
    uint32_t files;       // file entries directly inside, so far
    uint32_t subfolders;  // folders directly inside, so far
    uint32_t parts;       // numbered parts its files are shown in
    char name[260];       // the last component of its path (cut), empty for the root
    uint32_t allFiles;    // file entries inside it and in every folder below it, so far
};

// The folders known so far; 0 for a document that has no folder index.
QTVCH_API uint32_t __cdecl CHKitFolderCount(uint32_t filter);
// 0 and the folder's description, or -1 for a folder not known.
QTVCH_API int32_t __cdecl CHKitGetFolder(uint32_t filter, uint32_t folder, CHKitFolder* out);
// The folder of a path ("a/b", "/a/b/" and "a\\b" alike, "" the root), or -1.
QTVCH_API int32_t __cdecl CHKitFindFolder(uint32_t filter, const char* path);
// The folder number that stands for every file of the archive, in the order
// read: its parts are the whole flat list, 32,767 entries at a time.
enum : uint32_t { KIT_FOLDER_ALL_FILES = 0xFFFFFFFFu };
// A document whose section 0 holds part `part` (from 0) of the folder's files,
// numbered from 0, each extracted as the archive's own entry; it fills while
// the archive's filter reads (producing it lets the archive's filter read on)
// and goes with the archive's document. 0 when there is no such folder.
QTVCH_API uint32_t __cdecl CHKitOpenFolder(uint32_t filter, uint32_t folder, uint32_t part);
// A document like a folder's whose section holds the archive's files (the
// first 32,767 of them) whose path, directory and name, holds the text, ASCII
// letters in either case alike; 0 without a folder index or with an empty text.
QTVCH_API uint32_t __cdecl CHKitOpenSearch(uint32_t filter, const char* text);
// A document like a part of the flat list's, holding part `part` (from 0) of
// every file of the archive in a list's sort order `order` (a SORT_ value;
// SORT_DESCENDING is left aside): each part's files all come before the next
// part's in that order, so the parts one after the other, each sorted by the
// engine, are the whole archive in that order (its reverse backwards). 0
// until the archive is read to its end, or for a part beyond its files.
QTVCH_API uint32_t __cdecl CHKitOpenListPart(uint32_t filter, uint32_t order, uint32_t part);
// The names of the first and last file (in the archive's order) of part `part`
// of a folder's files, each cut to fit `size` bytes; 0, or -1 when the part
// holds no file yet.
QTVCH_API int32_t __cdecl CHKitFolderPartNames(uint32_t filter, uint32_t folder, uint32_t part, char* first,
                                               char* last, uint32_t size);
// The entries the folder index holds and the bytes of memory it takes.
QTVCH_API uint32_t __cdecl CHKitFolderIndexSize(uint32_t filter, uint32_t* bytes);
