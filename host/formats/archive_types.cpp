/*
 * Builds the open dialog's filter and tests file names from one table of kinds, so a pattern added
 * there reaches both. OpenDialogFilter joins every kind's patterns for its first line, then adds a
 * line per kind and one for all files. HasArchiveName cuts the same pattern strings at ';' and
 * compares each with the end of the name, passing over kinds whose flag is false.
 */
#include "host/formats/archive_types.h"

#include <stddef.h>

namespace {

const struct {
    const char* description;
    const char* patterns;  // ';' between
    bool archive;          // false: a document with a program of its own
} kKinds[] = {
    {"ZIP archives", "*.zip;*.jar;*.war;*.apk;*.zipx", true},
    {"Tar archives, plain or compressed",
     "*.tar;*.tgz;*.tar.gz;*.taz;*.tar.Z;*.tbz;*.tbz2;*.tar.bz2;*.txz;*.tar.xz;*.tlz;*.tar.lz;*.tar.lzma;"
     "*.tzst;*.tar.zst;*.tar.lz4",
     true},
    {"7z archives", "*.7z", true},
    {"Cabinet files", "*.cab", true},
    {"Disc images (ISO 9660)", "*.iso", true},
    {"cpio archives", "*.cpio", true},
    {"ar archives and Debian packages", "*.a;*.ar;*.deb", true},
    {"RAR archives", "*.rar", true},
    {"LHA archives", "*.lha;*.lzh", true},
    {"XAR archives", "*.xar;*.pkg", true},
    {"Compressed files", "*.gz;*.bz2;*.xz;*.lzma;*.lz;*.zst;*.lz4;*.Z", true},
    {"Compound documents", "*.cfb;*.doc;*.xls;*.ppt;*.msg", false},
};

// Only ASCII letters change, whatever the locale; bytes of other characters must match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

bool EndsWith(const std::string& name, const std::string& tail) {
    if (tail.size() > name.size()) return false;
    for (size_t i = 0; i < tail.size(); i++)
        if (Lower(name[name.size() - tail.size() + i]) != Lower(tail[i])) return false;
    return true;
}

void AddFilterLine(std::string* out, const std::string& description, const std::string& patterns) {
    // Only this copy is shortened; the patterns that do the filtering go out whole. For the tar
    // list the last comma at or before index 56 is at 47, so the text shown ends in "*.tbz2, ...".
    std::string shown = patterns;
    for (char& c : shown)
        if (c == ';') c = ',';
    // Long lists are named by their first patterns only.
    if (shown.size() > 60) shown = shown.substr(0, shown.rfind(',', 56)) + ", ...";
    *out += description + " (" + shown + ")";
    // Pushed as a character, because appending the literal "\0" would add nothing.
    out->push_back('\0');
    *out += patterns;
    out->push_back('\0');
}

}  // namespace

std::string OpenDialogFilter() {
    std::string all;
    for (const auto& k : kKinds) all += std::string(all.empty() ? "" : ";") + k.patterns;
    std::string out;
    AddFilterLine(&out, "Archives the viewer reads", all);
    for (const auto& k : kKinds) AddFilterLine(&out, k.description, k.patterns);
    AddFilterLine(&out, "All files", "*.*");
    // This second NUL in a row ends the list. The result holds NULs throughout, so its length must
    // come from size(), not strlen.
    out.push_back('\0');
    return out;
}

bool HasArchiveName(const std::string& name) {
    for (const auto& k : kKinds) {
        if (!k.archive) continue;
        std::string patterns = k.patterns;
        size_t start = 0;
        while (start < patterns.size()) {
            size_t end = patterns.find(';', start);
            // The last pattern has no ';' behind it; start then passes the string's end and the
            // loop stops.
            if (end == std::string::npos) end = patterns.size();
            // "*.tar.gz" matches by its ".tar.gz".
            if (EndsWith(name, patterns.substr(start + 1, end - start - 1))) return true;
            start = end + 1;
        }
    }
    return false;
}
