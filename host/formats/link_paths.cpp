#include "host/formats/link_paths.h"

#include <deque>
#include <vector>

static void SplitComponents(const std::string& path, std::deque<std::string>* out, bool atFront) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    if (atFront) {
        for (size_t i = parts.size(); i-- > 0;) out->push_front(parts[i]);
    } else {
        for (const std::string& p : parts) out->push_back(p);
    }
}

static std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

// One pass over the path, each kept component appended once: a path of
// thousands of components costs its length, not a string for each of them.
bool NormalizeArchivePath(const std::string& path, std::string* out) {
    std::string kept;
    kept.reserve(path.size());
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        size_t length = end - start;
        const char* c = path.data() + start;
        start = end + 1;
        if (length == 0 || (length == 1 && c[0] == '.')) continue;
        if (length == 2 && c[0] == '.' && c[1] == '.') {
            if (kept.empty()) return false;
            size_t slash = kept.rfind('/');
            kept.resize(slash == std::string::npos ? 0 : slash);
            continue;
        }
        if (!kept.empty()) kept += '/';
        kept.append(c, length);
    }
    out->swap(kept);
    return true;
}

std::string ArchiveParentPath(const std::string& normalized) {
    size_t slash = normalized.rfind('/');
    return slash == std::string::npos ? std::string() : normalized.substr(0, slash);
}

LinkResolution ResolveSymlink(const LinkTable& table, const std::string& linkPath, const std::string& target,
                              LinkedFile* file) {
    if (target.empty()) return LINK_DANGLING;
    if (target[0] == '/') return LINK_OUTSIDE;
    std::deque<std::string> pending;
    SplitComponents(ArchiveParentPath(linkPath), &pending, false);
    SplitComponents(target, &pending, false);
    std::vector<std::string> current;
    uint32_t hops = 0;
    while (!pending.empty()) {
        std::string c = pending.front();
        pending.pop_front();
        if (c == ".") continue;
        if (c == "..") {
            if (current.empty()) return LINK_OUTSIDE;
            current.pop_back();
            continue;
        }
        current.push_back(c);
        auto link = table.symlinks.find(Join(current));
        if (link == table.symlinks.end()) continue;
        if (++hops > LINK_MAX_HOPS) return LINK_LOOP;
        const std::string& next = link->second;
        if (next.empty()) return LINK_DANGLING;
        if (next[0] == '/') return LINK_OUTSIDE;
        // The link's target replaces it, relative to the link's directory.
        current.pop_back();
        SplitComponents(next, &pending, true);
    }
    auto found = table.files.find(Join(current));
    if (found == table.files.end()) return LINK_DANGLING;
    *file = found->second;
    return LINK_RESOLVED;
}
