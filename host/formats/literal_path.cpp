#include "host/formats/literal_path.h"

#include <vector>

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }
bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool HasDrive(const std::string& p) { return p.size() >= 2 && IsDriveLetter(p[0]) && p[1] == ':'; }
bool IsUnc(const std::string& p) { return p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1]); }

// The root of a full path ("C:", "\\server\share") and what follows it; false
// when it has neither form.
bool SplitRoot(const std::string& p, std::string* root, std::string* rest) {
    if (HasDrive(p) && (p.size() == 2 || IsSeparator(p[2]))) {
        *root = p.substr(0, 2);
        *rest = p.substr(2);
        return true;
    }
    if (!IsUnc(p) || p.size() < 3 || p[2] == '?' || p[2] == '.') return false;
    size_t server = p.find_first_of("/\\", 2);
    if (server == std::string::npos || server == 2) return false;
    size_t share = p.find_first_of("/\\", server + 1);
    if (share == server + 1) return false;
    if (share == std::string::npos) share = p.size();
    *root = "\\\\" + p.substr(2, server - 2) + "\\" + p.substr(server + 1, share - server - 1);
    *rest = p.substr(share);
    return true;
}

// Appends the components of a path to a list, "." dropped and ".." taking
// back the last one (never past the root).
void AddComponents(const std::string& path, std::vector<std::string>* parts) {
    size_t i = 0;
    while (i < path.size()) {
        size_t end = i;
        while (end < path.size() && !IsSeparator(path[end])) end++;
        std::string part = path.substr(i, end - i);
        if (part == "..") {
            if (!parts->empty()) parts->pop_back();
        } else if (!part.empty() && part != ".") {
            parts->push_back(part);
        }
        i = end + 1;
    }
}

}  // namespace

bool FullFilePath(const std::string& path, const std::string& currentDirectory, std::string* out) {
    if (path.compare(0, 4, "\\\\?\\") == 0) {
        *out = path;
        return true;
    }
    std::string root, rest;
    std::vector<std::string> parts;
    if (IsUnc(path) || (HasDrive(path) && path.size() > 2 && IsSeparator(path[2]))) {
        if (!SplitRoot(path, &root, &rest)) return false;
    } else if (HasDrive(path)) {
        // "C:file" is relative to the current directory of drive C, which only
        // the current drive's is known of.
        std::string currentRoot, currentRest;
        if (!SplitRoot(currentDirectory, &currentRoot, &currentRest) || currentRoot.size() != 2 ||
            (currentRoot[0] | 0x20) != (path[0] | 0x20))
            return false;
        root = currentRoot;
        AddComponents(currentRest, &parts);
        rest = path.substr(2);
    } else {
        std::string currentRest;
        if (!SplitRoot(currentDirectory, &root, &currentRest)) return false;
        // "\dir\file" starts at the current drive's root.
        if (path.empty() || !IsSeparator(path[0])) AddComponents(currentRest, &parts);
        rest = path;
    }
    AddComponents(rest, &parts);
    std::string full = root;
    for (const std::string& part : parts) full += "\\" + part;
    if (parts.empty()) full += "\\";
    *out = full;
    return true;
}

std::string LiteralFilePath(const std::string& fullPath) {
    if (fullPath.compare(0, 4, "\\\\?\\") == 0) return fullPath;
    if (IsUnc(fullPath)) return "\\\\?\\UNC\\" + fullPath.substr(2);
    return "\\\\?\\" + fullPath;
}
