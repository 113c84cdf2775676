// Laying out an archive's entry records into the section's chunks: entry
// numbers given out from 0, contiguous within a chunk and ascending across
// chunks, and a limit on how many entries the list can take.
#pragma once

#include <stdint.h>

#include <string>
#include <unordered_map>

#include "host/formats/archive_record.h"
#include "host/formats/chunk_builder.h"
#include "host/formats/dos_time.h"

// The most entries a list holds: entry numbers, list positions and the count of
// lines are 16-bit signed values in the engine, so numbers run from 0 to 32,766.
enum : int32_t { LISTING_CAPACITY = 32767 };

struct FolderIndex;

typedef void (*ChunkEmitFn)(void* context, const uint8_t* chunk, int16_t firstEntry, int16_t lastEntry);

struct ListingWriter {
    ChunkBuilder chunk;
    int32_t capacity;
    int32_t added;  // entries added so far; the next one gets this number
    uint32_t emitted;
    ChunkEmitFn emit;
    void* emitContext;
    FolderIndex* folders;  // when set, every entry read goes into it as well
    // With the index: the times of the folders that have a directory entry,
    // by folder number.
    std::unordered_map<int32_t, EntryTime> folderTimes;
};

// The time of a folder's directory entry; false when it has none.
bool ListingFolderTime(const ListingWriter* w, int32_t folder, EntryTime* time);

void ListingInit(ListingWriter* w, int32_t capacity, ChunkEmitFn emit, void* emitContext);
bool ListingFull(const ListingWriter* w);
// Adds the next entry's record; answers its entry number, or -1 when the list
// is full. Filled chunks are emitted on the way.
int32_t ListingAdd(ListingWriter* w, const RecordBuilder* r);
// Emits the partly filled last chunk, if any.
void ListingFinish(ListingWriter* w);

// What the host lends a parser for describing entries.
struct ListingEnvironment {
    TextCodec codec;
    LocalTimeConverter local;
};

typedef bool (*LocalTimeFn)(void* context, int64_t unixSeconds, CivilTime* out);

// An environment of plain conversion functions, '?' standing for the characters
// the code page lacks; a null toLocal keeps times in UTC.
ListingEnvironment ListingEnvironmentOf(EncodeCharFn encode, LocalTimeFn toLocal);

// How far a filter has come.
struct ListingStatus {
    uint32_t listed;
    uint64_t leftOut;      // entries beyond the list's capacity (directories are not listed, nor counted)
    bool damaged;          // the archive ends early or is corrupt; what could be read is listed
    bool encrypted;        // the listing stopped at headers that are encrypted
    uint32_t unreadable;   // entries listed whose data could not be read through
    uint32_t sharingData;  // entries listed whose data overlaps an earlier entry's, refused
    bool sectionComplete;  // every chunk has been emitted
    bool finished;         // nothing more to do; the counts are final
    uint32_t namesReplaced;  // listed names holding characters the code page lacks, shown replaced
    uint32_t namesCut;       // listed names or directories too long for their field, shown cut
    bool foldersIndexed;   // the entries left out are still shown in their folders
    uint64_t bytesDone, bytesTotal;
};

void ResetListingStatus(ListingStatus* s, uint64_t bytesTotal);

// What the user is told about a damaged archive, entries left out and names
// that could not be shown whole; empty when there is nothing to tell.
std::string ListingMessage(const ListingStatus& s);

// The most entries one production step reads without adding a record (past
// the list's capacity, or directories), so a step stays short while no chunk
// is being filled.
enum : uint32_t { LISTING_STEP_ENTRIES = 8192 };

// What a production step does with an entry it has read.
enum ListingPlacement {
    PLACE_ADD,   // describe it and add it with ListingAddEntry
    PLACE_NONE,  // nothing: a directory, or an entry left out
    PLACE_STOP,  // nothing, and the step has passed over enough entries: end it
};

// Has every entry the filter reads go into the folder index as well: entries
// beyond the capacity and directories are then described and added too (they
// get no entry number in the list), and the message says where they are.
void ListingAttachFolders(ListingWriter* w, ListingStatus* s, FolderIndex* folders);

// Decides for an entry of the given kind. A directory is left out of the list:
// the paths of the entries inside it imply it, so it takes no entry number and
// does not count as left out. An entry beyond the capacity is counted as left
// out; the first one emits the last chunk, which completes the section.
// passedOver counts, over one step, the entries that got no record. With a
// folder index every entry is added, and ListingStepGoesOn ends the step.
ListingPlacement ListingPlace(ListingWriter* w, ListingStatus* s, EntryKind kind, uint32_t* passedOver);

// Whether a step that began when emittedBefore chunks were out may read
// another entry: fewer than maxChunks emitted since, and not too many entries
// passed over.
bool ListingStepGoesOn(const ListingWriter* w, uint32_t emittedBefore, uint32_t maxChunks, uint32_t passedOver);

// Composes and adds the record of an entry ListingPlace let in. Answers
// whether the entry got an entry number: in the list, or, with a folder index,
// in the index (every file does; a directory never does). The numbers agree
// where both exist, so a filter keeps one table of how to extract them.
bool ListingAddEntry(ListingWriter* w, ListingStatus* s, const ArchiveEntry& e, const TextCodec& codec);

// Ends the listing: the partly filled last chunk out, the section complete
// and the counts final.
void ListingComplete(ListingWriter* w, ListingStatus* s);
