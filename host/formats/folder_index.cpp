#include "host/formats/folder_index.h"

#include <string.h>

#include "host/formats/archive_listing.h"
#include "host/formats/name_slots.h"
#include "host/formats/path_prefix.h"
#include "vovav/protocol.h"

namespace {

// Records are kept in blocks of this size, so that the kept bytes never move
// and a growing index never holds two copies of them.
enum : uint32_t { RECORD_BLOCK = 1u << 20, LENGTH_BYTES = 2 };

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

int32_t FindChild(const FolderIndex* index, int32_t parent, const char* name, size_t length) {
    return NameSlotFind(index->slots, index->folders, index->names, parent, name, length);
}

int32_t AddFolder(FolderIndex* index, int32_t parent, const char* name, size_t length) {
    int32_t id = (int32_t)index->folders.size();
    index->folders.push_back(IndexedFolder{parent, (uint32_t)index->names.size(), (uint32_t)length, 0, 0, 0, FOLDER_NO_FILE, FOLDER_NO_FILE});
    index->names.append(name, length);
    index->folders[(size_t)parent].subfolders++;
    NameSlotAdd(&index->slots, index->folders, index->names);
    return id;
}

// Calls visit(start, length) for each component of a path, in order, and stops
// when it answers false; answers whether every component was visited.
template <typename Visit>
bool ForEachComponent(const std::string& path, Visit visit, size_t from = 0) {
    size_t i = from;
    while (i < path.size()) {
        while (i < path.size() && IsSeparator(path[i])) i++;
        size_t start = i;
        while (i < path.size() && !IsSeparator(path[i])) i++;
        if (i > start && !(i - start == 1 && path[start] == '.') && !visit(path.data() + start, i - start))
            return false;
    }
    return true;
}

// A folder's file that ends a part or begins the next is kept, so that each
// part can say which names it covers.
void NotePartEdge(FolderIndex* index, int32_t folder, uint32_t files, uint32_t entry) {
    const uint32_t capacity = (uint32_t)LISTING_CAPACITY;
    uint32_t place = files % capacity;
    if (files < capacity || (place != 0 && place != 1) || (place == 1 && files == 1)) return;
    std::vector<uint32_t>* edges = nullptr;
    for (auto& f : index->partEdges)
        if (f.first == folder) edges = &f.second;
    if (!edges) {
        index->partEdges.emplace_back(folder, std::vector<uint32_t>());
        edges = &index->partEdges.back().second;
    }
    edges->push_back(entry);
}

}  // namespace

void FolderIndexInit(FolderIndex* index) {
    FolderIndexClear(index);
    index->folders.push_back(IndexedFolder{FOLDER_NONE, 0, 0, 0, 0, 0, FOLDER_NO_FILE, FOLDER_NO_FILE});
    index->slots.assign(NAME_FIRST_SLOTS, NAME_SLOT_FREE);
}

void FolderIndexClear(FolderIndex* index) {
    index->folders.clear();
    index->names.clear();
    index->slots.clear();
    index->lastDirectory.clear();
    index->lastFolder = FOLDER_ROOT;
    index->lookups = 0;
    index->entryFolder.clear();
    index->entryRecord.clear();
    index->blocks.clear();
    index->partEdges.clear();
}

int32_t FolderIndexFolder(FolderIndex* index, const std::string& directory) {
    const std::string& last = index->lastDirectory;
    if (directory == last) return index->lastFolder;
    // The walk starts after the whole components the directory shares with
    // the last one, from the folder they name: a chain of folders each one
    // deeper than the one before costs each folder once, not its whole path
    // again for each.
    size_t from = SharedComponentsEnd(last, directory, IsSeparator);
    // The last directory's components beyond that point lead from that folder
    // down to the last folder.
    size_t below = 0;
    ForEachComponent(last, [&](const char*, size_t) { return ++below, true; }, from);
    int32_t folder = index->lastFolder;
    for (; below > 0; below--) folder = index->folders[(size_t)folder].parent;
    ForEachComponent(
        directory,
        [&](const char* name, size_t length) {
            int32_t child = FindChild(index, folder, name, length);
            folder = child != FOLDER_NONE ? child : AddFolder(index, folder, name, length);
            index->lookups++;
            return true;
        },
        from);
    index->lastDirectory = directory;
    index->lastFolder = folder;
    return folder;
}

uint32_t FolderIndexAddFile(FolderIndex* index, const std::string& directory, const uint8_t* record,
                            uint32_t length) {
    int32_t folder = FolderIndexFolder(index, directory);
    const uint32_t entry = (uint32_t)index->entryFolder.size();
    IndexedFolder& own = index->folders[(size_t)folder];
    own.files++;
    if (own.firstFile == FOLDER_NO_FILE) own.firstFile = entry;
    own.lastFile = entry;
    NotePartEdge(index, folder, own.files, entry);
    // The path the entry came with names every folder above it, so this walk
    // costs no more than reading that path did.
    for (int32_t f = folder; f != FOLDER_NONE; f = index->folders[(size_t)f].parent)
        index->folders[(size_t)f].allFiles++;
    if (index->blocks.empty() || index->blocks.back().size() + LENGTH_BYTES + length > RECORD_BLOCK) {
        if (!index->blocks.empty()) index->blocks.back().shrink_to_fit();
        index->blocks.emplace_back();
    }
    std::vector<uint8_t>& block = index->blocks.back();
    uint32_t at = (uint32_t)(index->blocks.size() - 1) * RECORD_BLOCK + (uint32_t)block.size();
    block.push_back((uint8_t)length);
    block.push_back((uint8_t)(length >> 8));
    block.insert(block.end(), record, record + length);
    index->entryFolder.push_back(folder);
    index->entryRecord.push_back(at);
    return (uint32_t)index->entryFolder.size() - 1;
}

uint32_t FolderIndexEntries(const FolderIndex* index) { return (uint32_t)index->entryFolder.size(); }

bool FolderIndexRecord(const FolderIndex* index, uint32_t entry, const uint8_t** record, uint32_t* length) {
    if (entry >= index->entryRecord.size()) return false;
    uint32_t at = index->entryRecord[entry];
    const std::vector<uint8_t>& block = index->blocks[at / RECORD_BLOCK];
    const uint8_t* p = block.data() + at % RECORD_BLOCK;
    *length = p[0] | ((uint32_t)p[1] << 8);
    *record = p + LENGTH_BYTES;
    return true;
}

bool FolderIndexPartEntries(const FolderIndex* index, int32_t folder, uint32_t part, uint32_t* first,
                            uint32_t* last) {
    if (folder < 0 || (size_t)folder >= index->folders.size()) return false;
    const IndexedFolder& f = index->folders[(size_t)folder];
    if (f.files == 0 || part >= FolderParts(f.files)) return false;
    static const std::vector<uint32_t> none;
    const std::vector<uint32_t>* edges = &none;
    for (const auto& e : index->partEdges)
        if (e.first == folder) edges = &e.second;
    // edges: the last of part 0, the first of part 1, the last of part 1, ...
    *first = part == 0 ? f.firstFile : (2 * part - 1 < edges->size() ? (*edges)[2 * part - 1] : f.lastFile);
    *last = 2 * part < edges->size() ? (*edges)[2 * part] : f.lastFile;
    return true;
}

std::string FolderIndexEntryName(const FolderIndex* index, uint32_t entry) {
    const uint8_t* record;
    uint32_t length;
    if (!FolderIndexRecord(index, entry, &record, &length)) return std::string();
    // Fields: a 16-bit tag, a 16-bit length, the bytes.
    for (uint32_t at = 0; at + 4 <= length;) {
        uint32_t tag = record[at] | ((uint32_t)record[at + 1] << 8);
        uint32_t size = record[at + 2] | ((uint32_t)record[at + 3] << 8);
        if (at + 4 + size > length) break;
        if (tag == ARCF_NAME) {
            const char* text = (const char*)record + at + 4;
            return std::string(text, strnlen(text, size));
        }
        at += 4 + size;
    }
    return std::string();
}

std::string FolderIndexName(const FolderIndex* index, int32_t folder) {
    if (folder < 0 || (size_t)folder >= index->folders.size()) return std::string();
    const IndexedFolder& f = index->folders[(size_t)folder];
    return index->names.substr(f.nameAt, f.nameLength);
}

std::string FolderIndexPath(const FolderIndex* index, int32_t folder) {
    std::vector<int32_t> chain;
    size_t length = 0;
    while (folder > FOLDER_ROOT && (size_t)folder < index->folders.size()) {
        chain.push_back(folder);
        length += index->folders[(size_t)folder].nameLength + 1;
        folder = index->folders[(size_t)folder].parent;
    }
    std::string path;
    path.reserve(length);
    for (size_t k = chain.size(); k-- > 0;) {
        const IndexedFolder& f = index->folders[(size_t)chain[k]];
        if (!path.empty()) path += '/';
        path.append(index->names, f.nameAt, f.nameLength);
    }
    return path;
}

int32_t FolderIndexFind(const FolderIndex* index, const std::string& path) {
    int32_t folder = FOLDER_ROOT;
    bool found = ForEachComponent(path, [&](const char* name, size_t length) {
        folder = FindChild(index, folder, name, length);
        return folder != FOLDER_NONE;
    });
    return found ? folder : FOLDER_NONE;
}

size_t FolderIndexBytes(const FolderIndex* index) {
    size_t bytes = index->entryFolder.capacity() * sizeof(int32_t) + index->entryRecord.capacity() * sizeof(uint32_t);
    for (const std::vector<uint8_t>& block : index->blocks) bytes += block.capacity();
    bytes += index->folders.capacity() * sizeof(IndexedFolder) + index->names.capacity();
    bytes += index->slots.capacity() * sizeof(int32_t) + index->lastDirectory.capacity();
    for (const auto& e : index->partEdges) bytes += sizeof e + e.second.capacity() * sizeof(uint32_t);
    return bytes;
}

uint32_t FolderParts(uint32_t files) {
    uint32_t capacity = (uint32_t)LISTING_CAPACITY;
    return files <= capacity ? 1 : (files + capacity - 1) / capacity;
}
