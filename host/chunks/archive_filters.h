// The archive filters of the kit and what they share: reading the archive
// file, and a document that runs a format's listing a bounded number of chunks
// at a time and extracts its entries for CHDoFilterSpecial.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "host/chunks/qtvch.h"
#include "host/formats/archive_extract.h"
#include "host/formats/archive_listing.h"
#include "host/formats/archive_source.h"
#include "host/formats/folder_index.h"
#include "host/formats/library_reader.h"

struct ArchiveFile {
    HANDLE handle;
    uint64_t size;
};

// A source reading the file; the file must outlive it.
ByteSource ArchiveFileSource(ArchiveFile* file);
void CloseArchiveFile(ArchiveFile* file);

// What a filter knows of its format: its listing's bounded step and status,
// the extraction of an entry, closing, and having its listing fill the
// document's folder index (a format without it is shown as one list).
struct ArchiveFormat {
    void* state;
    uint32_t kind;  // KIT_KIND_...
    uint32_t (*step)(void* state, uint32_t maxChunks, const ListingEnvironment& env);
    const ListingStatus* (*status)(void* state);
    // By archive entry number: the list's entry number, or with a folder
    // index the index's, which is the same where both exist. EXTRACT_FAILED
    // for a number not listed.
    uint16_t (*extract)(void* state, int32_t entry, const ExtractSink& sink, const ExtractProgress& progress);
    void (*close)(void* state);  // frees the state
    void (*indexFolders)(void* state, FolderIndex* folders);  // may be null
    // The time of an indexed folder's directory entry; false when it has
    // none. May be null.
    bool (*folderTime)(void* state, int32_t folder, EntryTime* time);
};

// A kit document on an archive file, with its archive section. The format's
// listing emits its chunks with EmitChunkToDocument and DocumentContext(filter).
struct ArchiveDocument {
    ArchiveFile file;
    ByteSource source;  // reads file
    uint32_t filter;
    ListingEnvironment env;  // names into the ANSI code page, Unix times into local time
    ArchiveFormat format;
    bool marked;  // the section has been marked complete
    FolderIndex folders;  // filled as the listing reads, when the format can
    bool foldersIndexed;
    std::vector<uint32_t> folderViews;  // open folder documents, closed with this one
    // Every file in a list's sort order (see list_order.h), once asked for it.
    std::vector<uint32_t> listOrder;
    uint32_t listOrderBy = 0;  // the SORT_ order it is in, 0 for none yet
    // The directory the last saved file went into and, when its archive
    // folder has a time, a handle to give it that time again after each file
    // made in it (which changes its time).
    std::wstring savedDirectory;
    int32_t savedFolder;      // the archive folder of the last saved file
    uint32_t savedAt;         // when it was saved (milliseconds of the system's tick count)
    HANDLE savedDirectoryHandle;
    FILETIME savedDirectoryTime;
    // The DOS time converted last and the time it stands for. The entries of
    // an archive mostly share a few times, and each conversion from local
    // time asks the system for the time zone anew.
    bool dosTimeKnown;
    uint16_t dosDate, dosTime;
    FILETIME dosFileTime;
    uint32_t dosTimeAt;  // when it was converted or used last (tick count)
};

// Creates the document for a file a filter recognises.
ArchiveDocument* CreateArchiveDocument(const ArchiveFile& file);
// Gives up a document no format was attached to; the file stays with the caller.
void AbandonArchiveDocument(ArchiveDocument* d);
// Hands the format to the document, which from then on owns it and the file
// and is destroyed with the kit document; answers the filter handle.
uint32_t AttachArchiveFormat(ArchiveDocument* d, const ArchiveFormat& format);

// Characters written in the process's ANSI code page, whichever it is.
const TextCodec& AnsiCodec();

// The archive document of a filter handle, or null (a folder document, the
// demo, an OLE file, a handle that is gone).
ArchiveDocument* FindArchiveDocument(uint32_t filter);

// Writes an entry, by archive entry number, into a Win32 file handle, reporting
// to the engine's progress callback; answers the extraction's result code.
uint16_t ExtractArchiveEntry(ArchiveDocument* d, int32_t entry, void* file, CHKitProgressFn progress, void* record);

void EmitChunkToDocument(void* context, const uint8_t* chunk, int16_t firstEntry, int16_t lastEntry);
void* DocumentContext(uint32_t filter);

// Each filter takes the file over when it recognises it, and answers the new
// document; 0 leaves the file with the caller.
uint32_t ZipFilterOpen(const ArchiveFile& file);
// shape, format, filter: what LibraryIdentify found; path names the entry of a
// file that is only compressed.
uint32_t LibraryFilterOpen(const ArchiveFile& file, const char* path, LibraryShape shape, int format, int filter);
