// The kinds of file the kit reads, by the names people give them: the File >
// Open dialog's filter lists them, and an entry with such a name opens in the
// viewer rather than in the program the system has for its type. The kit
// itself knows an archive by its content, whatever its name. Byte-level: no
// system call.
#pragma once

#include <string>

// The open dialog's filter: "Archives", then one line per kind, then "All
// files", each a description and its patterns, every text ending in a NUL and
// the whole in a second one.
std::string OpenDialogFilter();

// Whether a file name ends as an archive's does (".zip", ".tar.gz", ".deb" ...,
// letters in either case); compound documents (.doc, .xls ...) do not count:
// they have programs of their own.
bool HasArchiveName(const std::string& name);
