// Links inside an archive resolved by the archive's own names: a symbolic
// link's target taken relative to the link's directory, through the other
// symbolic links of the archive, never above the archive's root and never
// through anything on disk.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "host/formats/archive_extract.h"

// An archive name as a plain relative path: components joined by '/', empty
// and "." components dropped, ".." taken back. A leading '/' is dropped, as
// archivers drop it when extracting. False when ".." climbs above the root.
bool NormalizeArchivePath(const std::string& path, std::string* out);

// The directory part of a normalized path ("" at the root).
std::string ArchiveParentPath(const std::string& normalized);

// A regular entry whose data a link can stand for.
struct LinkedFile {
    int64_t dataHeader;  // the archive header that holds the data
    uint64_t size;
    uint16_t code;  // its storage method as the list shows it
    EntryTime time;  // when its data last changed
};

// What the links of an archive resolve against, by normalized path. The paths
// are held as a tree of their components, a node found by its parent and its
// own name: the table costs each component once, however long the paths and
// however many entries share their start.
struct LinkNode {
    int32_t parent;       // -1 for the root
    uint32_t nameAt;      // where its name starts in the table's names
    uint32_t nameLength;  // its own component
    int32_t file;         // into files, -1 for none
    int32_t symlink;      // into symlinks, -1 for none
};

struct LinkTable {
    std::vector<LinkNode> nodes;  // the root first
    std::string names;
    std::vector<int32_t> slots;  // nodes by their parent and name (name_slots.h)
    std::vector<LinkedFile> files;
    std::vector<std::string> symlinks;  // raw target of each symbolic link
    // The path named last and its node: the next path is walked from the
    // components it shares with it.
    std::string lastPath;
    int32_t lastNode;
};

void LinkTableInit(LinkTable* table);
// The regular entry at a normalized path, set anew or looked up (null for none).
void LinkTableSetFile(LinkTable* table, const std::string& path, const LinkedFile& file);
LinkedFile* LinkTableFile(LinkTable* table, const std::string& path);
const LinkedFile* LinkTableFile(const LinkTable& table, const std::string& path);
// A symbolic link at a normalized path, with its target as the archive gives it.
void LinkTableSetSymlink(LinkTable* table, const std::string& path, const std::string& target);

enum LinkResolution {
    LINK_RESOLVED,
    LINK_DANGLING,  // no regular entry of the archive at the target
    LINK_OUTSIDE,   // an absolute target, or one above the archive's root
    LINK_LOOP,      // too many symbolic links on the way (a cycle)
};

enum : uint32_t { LINK_MAX_HOPS = 40 };

// Resolves a symbolic link at linkPath (normalized) with the given target;
// on LINK_RESOLVED, *file is the regular entry it stands for.
LinkResolution ResolveSymlink(const LinkTable& table, const std::string& linkPath, const std::string& target,
                              LinkedFile* file);
