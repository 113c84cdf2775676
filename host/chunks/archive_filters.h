// The archive filters of the kit and what they share: reading the archive
// file, the host's text and time conversions, handing chunks to the section
// store, and writing an extracted entry to the engine's file.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "host/chunks/qtvch.h"
#include "host/formats/archive_extract.h"
#include "host/formats/archive_listing.h"
#include "host/formats/archive_source.h"

struct ArchiveFile {
    HANDLE handle;
    uint64_t size;
    uint64_t position;  // where the file pointer stands, to save seeks
};

// A source reading the file; the file must outlive it.
ByteSource ArchiveFileSource(ArchiveFile* file);
void CloseArchiveFile(ArchiveFile* file);

// Names and texts into the ANSI code page, Unix times into local time.
ListingEnvironment HostListingEnvironment();

// Emits chunks into section 0 of the document whose filter handle is the
// context, each row marked listable.
void EmitChunkToDocument(void* context, const uint8_t* chunk, int16_t firstEntry, int16_t lastEntry);
void* DocumentContext(uint32_t filter);

// Writes to a Win32 file handle.
struct FileSinkState {
    HANDLE file;
};
ExtractSink FileSink(FileSinkState* state);

// Reports to the engine's progress callback, which answers 1 to stop.
struct KitProgressState {
    CHKitProgressFn progress;
    void* record;
};
ExtractProgress KitProgress(KitProgressState* state);

// Fills the kit's status block from a listing's status.
void FillKitStatus(const ListingStatus& s, uint32_t kind, CHKitFilterStatus* out);

// Marks the section complete once the listing has emitted its last chunk.
void MarkSectionIfComplete(uint32_t filter, const ListingStatus& s, bool* marked);

// Each filter takes the file over when it recognises it, and answers the new
// document; 0 leaves the file with the caller.
uint32_t ZipFilterOpen(const ArchiveFile& file);
uint32_t TarFilterOpen(const ArchiveFile& file, bool gzip);
