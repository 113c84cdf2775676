// Links inside an archive resolved by the archive's own names: a symbolic
// link's target taken relative to the link's directory, through the other
// symbolic links of the archive, never above the archive's root and never
// through anything on disk.
#pragma once

#include <stdint.h>

#include <string>
#include <unordered_map>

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

// What the links of an archive resolve against, by normalized path.
struct LinkTable {
    std::unordered_map<std::string, LinkedFile> files;
    std::unordered_map<std::string, std::string> symlinks;  // raw target of each symbolic link
};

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
