#include "host/formats/link_paths.h"

#include <deque>
#include <vector>

#include "host/formats/name_slots.h"
#include "host/formats/path_prefix.h"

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

// Whether a path is already in its plain form: no leading or doubled '/', no
// "." or ".." component, nothing after its last component. Most are.
static bool IsPlainPath(const std::string& path) {
    const char* p = path.data();
    const size_t n = path.size();
    if (n == 0) return true;
    for (size_t i = 0, start = 0; i <= n; i++) {
        if (i < n && p[i] != '/') continue;
        size_t length = i - start;
        if (length == 0 || (length == 1 && p[start] == '.') || (length == 2 && p[start] == '.' && p[start + 1] == '.'))
            return false;
        start = i + 1;
    }
    return true;
}

// One pass over the path, each kept component appended once: a path of
// thousands of components costs its length, not a string for each of them.
bool NormalizeArchivePath(const std::string& path, std::string* out) {
    if (IsPlainPath(path)) {
        *out = path;
        return true;
    }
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

namespace {

enum : int32_t { LINK_ROOT = 0, LINK_NONE = -1 };

bool IsSlash(char c) { return c == '/'; }

int32_t Child(const LinkTable& t, int32_t parent, const char* name, size_t length) {
    return NameSlotFind(t.slots, t.nodes, t.names, parent, name, length);
}

int32_t AddChild(LinkTable* t, int32_t parent, const char* name, size_t length) {
    int32_t id = (int32_t)t->nodes.size();
    t->nodes.push_back(LinkNode{parent, (uint32_t)t->names.size(), (uint32_t)length, -1, -1});
    t->names.append(name, length);
    NameSlotAdd(&t->slots, t->nodes, t->names);
    return id;
}

// Calls visit(name, length) for each component of a normalized path from a
// place on, while it answers true.
template <typename Visit>
void ForEachComponent(const std::string& path, size_t from, Visit visit) {
    for (size_t i = from; i < path.size();) {
        size_t end = path.find('/', i);
        if (end == std::string::npos) end = path.size();
        if (end > i && !visit(path.data() + i, end - i)) return;
        i = end + 1;
    }
}

// The node the path named before leads to after the components a path shares
// with it; *from: where the rest of the path starts. The paths of an archive's
// entries, and a link and its directory, mostly share their start.
int32_t SharedNode(const LinkTable& t, const std::string& path, size_t* from) {
    *from = SharedComponentsEnd(t.lastPath, path, IsSlash);
    int32_t node = t.lastNode;
    ForEachComponent(t.lastPath, *from, [&](const char*, size_t) {
        node = t.nodes[(size_t)node].parent;
        return true;
    });
    return node;
}

// The node of a path, made with the nodes above it when new.
int32_t MadeNode(LinkTable* t, const std::string& path) {
    if (t->nodes.empty()) LinkTableInit(t);
    if (path == t->lastPath) return t->lastNode;
    size_t from;
    int32_t node = SharedNode(*t, path, &from);
    ForEachComponent(path, from, [&](const char* name, size_t length) {
        int32_t child = Child(*t, node, name, length);
        node = child != LINK_NONE ? child : AddChild(t, node, name, length);
        return true;
    });
    t->lastPath = path;
    t->lastNode = node;
    return node;
}

// The node of a path; LINK_NONE when the table does not hold it.
int32_t FoundNode(const LinkTable& t, const std::string& path) {
    if (t.nodes.empty()) return LINK_NONE;
    size_t from;
    int32_t node = SharedNode(t, path, &from);
    ForEachComponent(path, from, [&](const char* name, size_t length) {
        node = Child(t, node, name, length);
        return node != LINK_NONE;
    });
    return node;
}

// Whether a node or one above it is a symbolic link.
bool UnderSymlink(const LinkTable& t, int32_t node) {
    for (; node != LINK_NONE; node = t.nodes[(size_t)node].parent)
        if (t.nodes[(size_t)node].symlink >= 0) return true;
    return false;
}

}  // namespace

void LinkTableInit(LinkTable* table) {
    *table = LinkTable();
    table->nodes.push_back(LinkNode{LINK_NONE, 0, 0, -1, -1});
    table->lastNode = LINK_ROOT;
}

// A node's value in one of the table's lists, set anew.
template <typename T>
static void SetValue(std::vector<T>* values, int32_t* at, const T& value) {
    if (*at < 0) {
        *at = (int32_t)values->size();
        values->push_back(value);
    } else {
        (*values)[(size_t)*at] = value;
    }
}

void LinkTableSetFile(LinkTable* table, const std::string& path, const LinkedFile& file) {
    SetValue(&table->files, &table->nodes[(size_t)MadeNode(table, path)].file, file);
}

const LinkedFile* LinkTableFile(const LinkTable& table, const std::string& path) {
    int32_t node = FoundNode(table, path);
    if (node == LINK_NONE || table.nodes[(size_t)node].file < 0) return nullptr;
    return &table.files[(size_t)table.nodes[(size_t)node].file];
}

LinkedFile* LinkTableFile(LinkTable* table, const std::string& path) {
    return const_cast<LinkedFile*>(LinkTableFile(*(const LinkTable*)table, path));
}

void LinkTableSetSymlink(LinkTable* table, const std::string& path, const std::string& target) {
    SetValue(&table->symlinks, &table->nodes[(size_t)MadeNode(table, path)].symlink, target);
}

// The walk goes through the table's nodes; below a name the table does not
// hold, only the depth is kept, since ".." may climb back into what it holds.
LinkResolution ResolveSymlink(const LinkTable& table, const std::string& linkPath, const std::string& target,
                              LinkedFile* file) {
    if (target.empty()) return LINK_DANGLING;
    if (target[0] == '/') return LINK_OUTSIDE;
    // The walk starts at the link's directory when the table holds it and no
    // link is on the way there, else at the root through the directory's
    // components.
    std::deque<std::string> pending;
    std::string directory = ArchiveParentPath(linkPath);
    int32_t node = FoundNode(table, directory);
    if (node == LINK_NONE || UnderSymlink(table, node)) {
        node = LINK_ROOT;
        SplitComponents(directory, &pending, false);
    }
    SplitComponents(target, &pending, false);
    size_t missing = 0;  // components walked below the deepest node held
    uint32_t hops = 0;
    while (!pending.empty()) {
        std::string c = pending.front();
        pending.pop_front();
        if (c == ".") continue;
        if (c == "..") {
            if (missing > 0) missing--;
            else if (node == LINK_ROOT) return LINK_OUTSIDE;
            else node = table.nodes[(size_t)node].parent;
            continue;
        }
        if (missing > 0 || table.nodes.empty()) {
            missing++;
            continue;
        }
        int32_t child = Child(table, node, c.data(), c.size());
        if (child == LINK_NONE) {
            missing = 1;
            continue;
        }
        node = child;
        int32_t link = table.nodes[(size_t)node].symlink;
        if (link < 0) continue;
        if (++hops > LINK_MAX_HOPS) return LINK_LOOP;
        const std::string& next = table.symlinks[(size_t)link];
        if (next.empty()) return LINK_DANGLING;
        if (next[0] == '/') return LINK_OUTSIDE;
        // The link's target replaces it, relative to the link's directory.
        node = table.nodes[(size_t)node].parent;
        SplitComponents(next, &pending, true);
    }
    if (missing > 0 || table.nodes.empty() || table.nodes[(size_t)node].file < 0) return LINK_DANGLING;
    *file = table.files[(size_t)table.nodes[(size_t)node].file];
    return LINK_RESOLVED;
}
