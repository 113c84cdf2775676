/*
 * Packs entry records into chunks, hands each chunk to a callback when it fills, and keeps the
 * counts from which the user's message is built. For each entry a filter asks ListingPlace what to
 * do, passes the accepted ones to ListingAddEntry, and calls ListingComplete at the end. The
 * writer holds the chunk being filled and the next entry number; the status holds the counts. With
 * a folder index attached, files beyond the capacity still reach the index.
 */
#include "host/formats/archive_listing.h"

#include <string.h>

#include "host/formats/archive_record.h"
#include "host/formats/folder_index.h"

void ListingInit(ListingWriter* w, int32_t capacity, ChunkEmitFn emit, void* emitContext) {
    if (capacity > LISTING_CAPACITY) capacity = LISTING_CAPACITY;
    if (capacity < 0) capacity = 0;
    w->capacity = capacity;
    w->added = 0;
    w->emitted = 0;
    w->emit = emit;
    w->emitContext = emitContext;
    w->folders = nullptr;
    w->folderTimes.clear();
    ChunkReset(&w->chunk, 0);
}

bool ListingFull(const ListingWriter* w) { return w->added >= w->capacity; }

// When the folder has no recorded time, *time is left as it was.
bool ListingFolderTime(const ListingWriter* w, int32_t folder, EntryTime* time) {
    auto found = w->folderTimes.find(folder);
    if (found == w->folderTimes.end()) return false;
    *time = found->second;
    return true;
}

static uint32_t RecordOffset(const ChunkBuilder* c, int32_t index) {
    // Offsets are 16-bit little-endian values stacked backwards from the chunk's end: record 0 has
    // the last two bytes, record 1 the two before them.
    uint32_t slot = KIT_CHUNK_SIZE - 2 - 2 * (uint32_t)index;
    return c->bytes[slot] | ((uint32_t)c->bytes[slot + 1] << 8);
}

// Needs at least one record in the chunk: with none, the index would be -1 and the slot would lie
// past the chunk's end.
static bool LastRecordSafe(const ChunkBuilder* c) {
    uint32_t start = RecordOffset(c, c->count - 1);
    return RecordSafeAsLast(c->bytes + start, c->used - start);
}

// Takes the last record back out of the chunk.
static void PopRecord(ChunkBuilder* c, RecordBuilder* out) {
    // The last record ends at used, so its length needs no field of its own. Its bytes and its
    // slot are zeroed, leaving no trace of it in the chunk about to be emitted.
    uint32_t start = RecordOffset(c, c->count - 1);
    RecordReset(out);
    out->length = c->used - start;
    memcpy(out->bytes, c->bytes + start, out->length);
    memset(c->bytes + start, 0, out->length);
    uint32_t slot = KIT_CHUNK_SIZE - 2 - 2 * (uint32_t)(c->count - 1);
    c->bytes[slot] = c->bytes[slot + 1] = 0;
    c->used = start;
    c->count--;
}

static void Emit(ListingWriter* w) {
    ChunkFinish(&w->chunk);
    // The callback gets the writer's own buffer, which is reset for the next chunk right
    // afterwards, so it must use or copy the bytes before it returns.
    w->emit(w->emitContext, w->chunk.bytes, w->chunk.firstEntry, ChunkLastEntry(&w->chunk));
    w->emitted++;
}

// The chunk is full. A last record that would lose fields behind a 0xFF 0xFF
// pair moves on to the next chunk, where a record follows it.
static void EmitFull(ListingWriter* w, RecordBuilder* carried, int* carriedCount) {
    *carriedCount = 0;
    // One record always stays behind, so the emitted chunk is never empty and Place makes progress
    // on each round.
    while (w->chunk.count > 1 && *carriedCount < 2 && !LastRecordSafe(&w->chunk)) {
        PopRecord(&w->chunk, &carried[*carriedCount]);
        (*carriedCount)++;
    }
    // Taken after the popping, so carried records keep their numbers: a chunk starting at 100 with
    // 40 records, one of them popped, gives 139, the number that record had.
    int16_t next = (int16_t)(w->chunk.firstEntry + w->chunk.count);
    Emit(w);
    ChunkReset(&w->chunk, next);
}

static void Place(ListingWriter* w, const RecordBuilder* r) {
    // Tries again after each emitted chunk, since the carried records may leave too little room in
    // the new one.
    while (!ChunkAddRecord(&w->chunk, r)) {
        if (w->chunk.count == 0) return;  // cannot happen: a record always fits an empty chunk
        RecordBuilder carried[2];
        int carriedCount;
        EmitFull(w, carried, &carriedCount);
        // carried[0] was the last record of the old chunk, so running backwards restores the
        // original order.
        for (int i = carriedCount - 1; i >= 0; i--) ChunkAddRecord(&w->chunk, &carried[i]);
    }
}

int32_t ListingAdd(ListingWriter* w, const RecordBuilder* r) {
    if (ListingFull(w)) return -1;
    Place(w, r);
    return w->added++;
}

void ListingFinish(ListingWriter* w) {
    // An empty chunk emits nothing, so ListingComplete may call this again after ListingPlace has
    // already closed the section.
    if (w->chunk.count == 0) return;
    int16_t next = (int16_t)(w->chunk.firstEntry + w->chunk.count);
    Emit(w);
    ChunkReset(&w->chunk, next);
}

// Call this after ListingInit and ResetListingStatus, which clear the two fields set here.
void ListingAttachFolders(ListingWriter* w, ListingStatus* s, FolderIndex* folders) {
    w->folders = folders;
    s->foldersIndexed = folders != nullptr;
}

ListingPlacement ListingPlace(ListingWriter* w, ListingStatus* s, EntryKind kind, uint32_t* passedOver) {
    if (kind != ENTRY_DIRECTORY && !ListingFull(w)) return PLACE_ADD;
    if (kind != ENTRY_DIRECTORY) {
        // Only the first file beyond the capacity gets here: with a capacity of 3, the fourth file
        // flushes the chunk and the fifth is just counted.
        if (!s->sectionComplete) {
            ListingFinish(w);
            s->sectionComplete = true;
        }
        s->leftOut++;
    }
    ++*passedOver;
    // An entry the index takes must not be passed over: the step ends after it.
    if (w->folders) return PLACE_ADD;
    return *passedOver >= LISTING_STEP_ENTRIES ? PLACE_STOP : PLACE_NONE;
}

bool ListingStepGoesOn(const ListingWriter* w, uint32_t emittedBefore, uint32_t maxChunks, uint32_t passedOver) {
    // With emittedBefore 5 and maxChunks 2, the step ends once emitted reaches 7.
    return w->emitted - emittedBefore < maxChunks && passedOver < LISTING_STEP_ENTRIES;
}

bool ListingAddEntry(ListingWriter* w, ListingStatus* s, const ArchiveEntry& e, const TextCodec& codec) {
    if (e.kind == ENTRY_DIRECTORY) {
        // Only an index asks for directories: an empty one is a folder too.
        if (w->folders) {
            int32_t folder = FolderIndexFolder(w->folders, EntryFolderText(e, codec));
            // The root's time is not kept, and a later directory entry for the same folder
            // replaces the earlier time.
            if (e.time.kind != ENTRY_TIME_NONE && folder != FOLDER_ROOT) w->folderTimes[folder] = e.time;
        }
        return false;
    }
    RecordBuilder r;
    // Composed even when the list is full, because the index takes the same record bytes.
    uint32_t changes = ComposeEntryRecord(e, codec, &r);
    bool listed = ListingAdd(w, &r) >= 0;
    // The name counts cover listed entries only, so the message doesn't speak of altered names
    // that the list doesn't show.
    if (listed) {
        s->listed++;
        if (changes & TEXT_REPLACED) s->namesReplaced++;
        if (changes & TEXT_CUT) s->namesCut++;
    }
    if (!w->folders) return listed;
    FolderIndexAddFile(w->folders, EntryFolderText(e, codec), r.bytes, r.length);
    return true;
}

void ListingComplete(ListingWriter* w, ListingStatus* s) {
    ListingFinish(w);
    s->sectionComplete = true;
    s->finished = true;
    // Whatever the filter did not need to read counts as done, so progress ends at the total.
    s->bytesDone = s->bytesTotal;
}

ListingEnvironment ListingEnvironmentOf(EncodeCharFn encode, LocalTimeFn toLocal) {
    ListingEnvironment env;
    env.codec.context = nullptr;
    env.codec.encode = encode;
    env.codec.replacement = '?';
    env.local.context = nullptr;
    env.local.toLocal = toLocal;
    return env;
}

void ResetListingStatus(ListingStatus* s, uint64_t bytesTotal) {
    s->listed = 0;
    s->leftOut = 0;
    s->damaged = false;
    s->encrypted = false;
    s->unreadable = 0;
    s->sharingData = 0;
    s->sectionComplete = false;
    s->finished = false;
    s->namesReplaced = 0;
    s->namesCut = 0;
    s->foldersIndexed = false;
    s->bytesDone = 0;
    s->bytesTotal = bytesTotal;
}

// A count with thousands separators, as the message shows it.
static std::string Grouped(uint64_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); i++) {
        // A comma goes in where the digits still to come are a multiple of three: 32767 gets one
        // before its third digit, giving 32,767. The test on i keeps 123 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

std::string ListingMessage(const ListingStatus& s) {
    std::string message;
    if (s.damaged || s.encrypted) {
        // When both flags are set, encryption is the reason given.
        message = s.encrypted ? "The archive's directory is encrypted: " : "The archive is damaged or incomplete: ";
        message += s.listed == 1 ? "1 entry could be read." : Grouped(s.listed) + " entries could be read.";
    }
    if (s.unreadable > 0) {
        if (!message.empty()) message += " ";
        message += s.unreadable == 1 ? "1 entry could not be read." : Grouped(s.unreadable) + " entries could not be read.";
    }
    if (s.sharingData > 0) {
        if (!message.empty()) message += " ";
        message += s.sharingData == 1 ? "1 entry overlaps" : Grouped(s.sharingData) + " entries overlap";
        message += " the data of another entry and cannot be saved.";
    }
    if (s.leftOut > 0) {
        if (!message.empty()) message += " ";
        message += Grouped(s.leftOut);
        message += s.leftOut == 1 ? " entry is" : " entries are";
        message += s.foldersIndexed ? " not in the list of all entries, which holds at most "
                                    : " not listed: the list holds at most ";
        message += Grouped(LISTING_CAPACITY) + " entries.";
        if (s.foldersIndexed) message += " Every entry is listed in its folder.";
    }
    // The singular text carries its own "1", while the plural gets the count put in front and so
    // begins with a space.
    auto add = [&message](uint32_t count, const char* one, const char* many) {
        if (count == 0) return;
        if (!message.empty()) message += " ";
        message += count == 1 ? std::string(one) : Grouped(count) + many;
    };
    // Directories are not listed: an archive of directories only has no file to show.
    if (s.finished && !s.damaged && !s.encrypted && s.listed == 0 && s.leftOut == 0) {
        if (!message.empty()) message += " ";
        message += "The archive holds no files.";
    }
    add(s.namesReplaced, "1 name holds characters this system's code page lacks; they are shown replaced.",
        " names hold characters this system's code page lacks; they are shown replaced.");
    add(s.namesCut, "1 name is too long to be shown whole and is shown cut.",
        " names are too long to be shown whole and are shown cut.");
    return message;
}
