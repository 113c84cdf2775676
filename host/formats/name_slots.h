// Nodes of a tree of names found by their parent's number and their own name:
// an open-addressed table of node numbers, NAME_SLOT_FREE for a free slot, never
// more than half full. A node is any struct with parent, nameAt and nameLength,
// its name held in one string with every other's; node 0 is the root, found
// by no name.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

enum : int32_t { NAME_SLOT_FREE = -1 };
enum : size_t { NAME_FIRST_SLOTS = 64 };

inline uint32_t NameSlotHash(int32_t parent, const char* name, size_t length) {
    uint32_t h = 2166136261u ^ (uint32_t)parent;
    h *= 16777619u;
    for (size_t i = 0; i < length; i++) {
        h ^= (uint8_t)name[i];
        h *= 16777619u;
    }
    return h ^ (h >> 15);
}

// The slot that holds the node of that parent and name, or the free slot
// where it would go.
template <typename Node>
size_t NameSlotOf(const std::vector<int32_t>& slots, const std::vector<Node>& nodes, const std::string& names,
                  int32_t parent, const char* name, size_t length) {
    size_t mask = slots.size() - 1;
    size_t at = NameSlotHash(parent, name, length) & mask;
    for (;;) {
        int32_t id = slots[at];
        if (id == NAME_SLOT_FREE) return at;
        const Node& n = nodes[(size_t)id];
        if (n.parent == parent && n.nameLength == length && memcmp(names.data() + n.nameAt, name, length) == 0)
            return at;
        at = (at + 1) & mask;
    }
}

// The node of that parent and name; NAME_SLOT_FREE for none.
template <typename Node>
int32_t NameSlotFind(const std::vector<int32_t>& slots, const std::vector<Node>& nodes, const std::string& names,
                     int32_t parent, const char* name, size_t length) {
    if (slots.empty()) return NAME_SLOT_FREE;
    return slots[NameSlotOf(slots, nodes, names, parent, name, length)];
}

// Takes in the last node of nodes, its name already in names; the table grows
// to stay at most half full.
template <typename Node>
void NameSlotAdd(std::vector<int32_t>* slots, const std::vector<Node>& nodes, const std::string& names) {
    if (nodes.size() * 2 > slots->size()) {
        size_t size = slots->empty() ? NAME_FIRST_SLOTS : slots->size();
        while (nodes.size() * 2 > size) size *= 2;
        slots->assign(size, NAME_SLOT_FREE);
        for (size_t id = 1; id + 1 < nodes.size(); id++) {
            const Node& n = nodes[id];
            (*slots)[NameSlotOf(*slots, nodes, names, n.parent, names.data() + n.nameAt, n.nameLength)] = (int32_t)id;
        }
    }
    const Node& n = nodes.back();
    (*slots)[NameSlotOf(*slots, nodes, names, n.parent, names.data() + n.nameAt, n.nameLength)] =
        (int32_t)(nodes.size() - 1);
}
