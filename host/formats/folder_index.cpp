#include "host/formats/folder_index.h"

#include <string.h>

#include "host/formats/archive_listing.h"

namespace {

// Records are kept in blocks of this size, so that the kept bytes never move
// and a growing index never holds two copies of them.
enum : uint32_t { RECORD_BLOCK = 1u << 20, LENGTH_BYTES = 2 };

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

int32_t AddFolder(FolderIndex* index, int32_t parent, const std::string& name, const std::string& path) {
    int32_t id = (int32_t)index->folders.size();
    index->folders.push_back(IndexedFolder{parent, name, 0, 0});
    index->folders[(size_t)parent].subfolders++;
    index->byPath.emplace(path, id);
    return id;
}

}  // namespace

void FolderIndexInit(FolderIndex* index) {
    FolderIndexClear(index);
    index->folders.push_back(IndexedFolder{FOLDER_NONE, std::string(), 0, 0});
    index->byPath.emplace(std::string(), FOLDER_ROOT);
}

void FolderIndexClear(FolderIndex* index) {
    index->folders.clear();
    index->byPath.clear();
    index->entryFolder.clear();
    index->entryRecord.clear();
    index->blocks.clear();
}

std::vector<std::string> FolderComponents(const std::string& path) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && IsSeparator(path[i])) i++;
        size_t start = i;
        while (i < path.size() && !IsSeparator(path[i])) i++;
        if (i > start && !(i - start == 1 && path[start] == '.')) parts.push_back(path.substr(start, i - start));
    }
    return parts;
}

int32_t FolderIndexFolder(FolderIndex* index, const std::string& directory) {
    // Most entries share their directory with the one before: one look-up.
    auto known = index->byPath.find(directory);
    if (known != index->byPath.end()) return known->second;
    std::vector<std::string> parts = FolderComponents(directory);
    int32_t folder = FOLDER_ROOT;
    std::string path;
    for (const std::string& part : parts) {
        if (!path.empty()) path += '/';
        path += part;
        auto it = index->byPath.find(path);
        folder = it != index->byPath.end() ? it->second : AddFolder(index, folder, part, path);
    }
    // The directory as written leads to the same folder next time.
    if (directory != path) index->byPath.emplace(directory, folder);
    return folder;
}

uint32_t FolderIndexAddFile(FolderIndex* index, const std::string& directory, const uint8_t* record,
                            uint32_t length) {
    int32_t folder = FolderIndexFolder(index, directory);
    index->folders[(size_t)folder].files++;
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

std::string FolderIndexPath(const FolderIndex* index, int32_t folder) {
    std::string path;
    while (folder > FOLDER_ROOT && (size_t)folder < index->folders.size()) {
        const IndexedFolder& f = index->folders[(size_t)folder];
        path = path.empty() ? f.name : f.name + "/" + path;
        folder = f.parent;
    }
    return path;
}

int32_t FolderIndexFind(const FolderIndex* index, const std::string& path) {
    std::string joined;
    for (const std::string& part : FolderComponents(path)) {
        if (!joined.empty()) joined += '/';
        joined += part;
    }
    auto it = index->byPath.find(joined);
    return it == index->byPath.end() ? FOLDER_NONE : it->second;
}

size_t FolderIndexBytes(const FolderIndex* index) {
    size_t bytes = index->entryFolder.capacity() * sizeof(int32_t) + index->entryRecord.capacity() * sizeof(uint32_t);
    for (const std::vector<uint8_t>& block : index->blocks) bytes += block.capacity();
    bytes += index->folders.capacity() * sizeof(IndexedFolder);
    for (const IndexedFolder& f : index->folders) bytes += f.name.capacity() > 15 ? f.name.capacity() : 0;
    // A hash node: the key, the value and the link, plus its bucket.
    for (const auto& entry : index->byPath)
        bytes += sizeof(entry) + sizeof(void*) * 2 + (entry.first.capacity() > 15 ? entry.first.capacity() : 0);
    return bytes;
}

uint32_t FolderParts(uint32_t files) {
    uint32_t capacity = (uint32_t)LISTING_CAPACITY;
    return files <= capacity ? 1 : (files + capacity - 1) / capacity;
}
