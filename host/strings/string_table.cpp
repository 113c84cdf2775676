/*
 * Holds the texts in one constant table, which LookupString searches and CopyString reads through
 * it, so a number has the same text whether it is pointed to or copied out.
 */
#include "host/strings/string_table.h"

#include <string.h>

namespace {

struct StringEntry {
    uint32_t number;
    const char* text;
};

const StringEntry kStrings[] = {
    {65541, "Archive Viewer"},
    {65801, "The directory cannot be created: "},
    {65802, "A file of this name exists already. Replace it? "},
    {65803, "The output file cannot be created."},
    {65804, "This entry is encrypted and cannot be extracted."},
    {65805, "This entry uses a compression method that is not supported."},
    {65806, "This entry is a link or a special file, not a file with data."},
    {65807, "This entry cannot be extracted."},
    {65808, "The entry is damaged."},
    {65809, "The entry could not be opened."},
    {65810, "The entry could not be saved."},
    {65811, " bytes"},
    // Storage methods, shown in the code column.
    {65812, "Stored"},
    {65813, "Deflated"},
    {65814, "Deflate64"},
    {65815, "BZip2"},
    {65816, "LZMA"},
    {65817, "Folder"},
    {65818, "Other"},
    {65819, "(reserved entry)"},
    {65820, "unknown"},
    {65821, "A file is in the way of the directory "},
    {65822, "The archive ends inside this entry: only the part it holds was saved."},
    {76439, "Directories"},
    {76440, "Save to Directory"},
};

}  // namespace

const char* LookupString(uint32_t number) {
    // A linear search that needs no sorted table; if a number stood twice, the first entry would
    // win.
    for (const StringEntry& s : kStrings)
        if (s.number == number) return s.text;
    return nullptr;
}

uint32_t CopyString(uint32_t number, char* dest, uint32_t size) {
    // Nothing is written here, not even a NUL; the zero check also keeps size - 1 below from
    // wrapping.
    if (!dest || size == 0) return 0;
    const char* text = LookupString(number);
    if (!text) text = "";
    size_t n = strlen(text);
    // One byte stays free for the NUL: "Deflated" with size 8 is cut to the 7 bytes "Deflate", and
    // 7 is returned.
    if (n > size - 1) n = size - 1;
    memcpy(dest, text, n);
    dest[n] = 0;
    return (uint32_t)n;
}
