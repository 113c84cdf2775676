#include "extract/file_name_rules.h"

#include <string.h>

FileNameRules RulesForFileSystem(const char* fileSystemName) {
    if (strcmp(fileSystemName, "HPFS") == 0) return RULES_HPFS;
    if (strcmp(fileSystemName, "NTFS") == 0) return RULES_NTFS;
    return RULES_FAT;
}

// Characters that FAT and HPFS names cannot hold; bytes from 0x80 up are kept.
static bool FatReplaces(uint8_t c) {
    if (c >= 0x01 && c <= 0x1F) return true;
    switch (c) {
    case ' ': case '"': case '*': case '+': case ',': case ':': case ';': case '<':
    case '=': case '>': case '?': case '[': case ']': case '|':
        return true;
    default:
        return false;
    }
}

static bool NtfsReplaces(uint8_t c) {
    switch (c) {
    case '"': case '*': case ':': case '<': case '>': case '?': case '|':
        return true;
    default:
        return false;
    }
}

void ApplyFileNameRules(char* name, FileNameRules rules) {
    if (rules == RULES_NONE) return;
    const bool fat = rules == RULES_FAT;
    size_t length = strlen(name);
    // Backward scan: each character is decided by its own value, and the first
    // dot met after position 0 becomes the extension dot under FAT rules.
    long extDot = -1;
    for (size_t i = length; i-- > 0;) {
        uint8_t c = (uint8_t)name[i];
        bool replace = rules == RULES_NTFS ? NtfsReplaces(c) : FatReplaces(c);
        if (replace) {
            name[i] = '~';
        } else if (fat && c == '.') {
            if (i > 0 && extDot < 0) extDot = (long)i;
            else if (!(i == 0 && length == 1)) name[i] = '_';
        }
    }
    if (!fat) return;

    // 8.3 form: a stem of at most 8 characters, an extension of at most 3.
    if (extDot > 8) {
        memmove(name + 8, name + extDot, length - (size_t)extDot + 1);
        length -= (size_t)extDot - 8;
        extDot = 8;
    } else if (extDot < 0 && length >= 9) {
        name[8] = '.';
        extDot = 8;
    }
    if (extDot >= 0 && length > (size_t)extDot + 4) name[extDot + 4] = 0;
}

bool IsNavigationComponent(const char* component) {
    for (const char* p = component; *p; p++)
        if (*p != '.' && *p != ' ') return false;
    return true;
}

static char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

bool IsReservedDeviceName(const char* component) {
    size_t base = 0;
    while (component[base] && component[base] != '.' && component[base] != ':') base++;
    while (base > 0 && component[base - 1] == ' ') base--;
    char upper[5] = {0};
    if (base < 3 || base > 4) return false;
    for (size_t i = 0; i < base; i++) upper[i] = AsciiUpper(component[i]);
    if (base == 3)
        return !strcmp(upper, "CON") || !strcmp(upper, "PRN") || !strcmp(upper, "AUX") || !strcmp(upper, "NUL");
    return (!strncmp(upper, "COM", 3) || !strncmp(upper, "LPT", 3)) && upper[3] >= '1' && upper[3] <= '9';
}

void NeutraliseSeparators(char* name) {
    for (char* p = name; *p; p++) {
        if (*p == '/' || *p == '\\') *p = '_';
        else if (*p == ':') *p = '~';
    }
}

bool GuardReservedName(char* name, size_t capacity) {
    if (!IsReservedDeviceName(name)) return true;
    size_t length = strlen(name);
    if (length + 2 > capacity) return false;
    memmove(name + 1, name, length + 1);
    name[0] = '_';
    return true;
}

const char* NameExtension(const char* name) {
    const char* part = name;
    for (const char* p = name; *p; p++)
        if (*p == '/' || *p == '\\' || *p == ':') part = p + 1;
    const char* dot = strrchr(part, '.');
    return dot ? dot : part + strlen(part);
}

namespace {

struct PathWriter {
    OutputPathPlan* plan;
    size_t length;

    bool Append(const char* text, size_t n) {
        if (length + n > MAX_OUTPUT_PATH) return false;
        memcpy(plan->path + length, text, n);
        length += n;
        plan->path[length] = 0;
        return true;
    }
    // A separator before the next part, unless the path is empty (a part is
    // never rooted) or already ends in one.
    bool Separate() {
        if (length == 0 || plan->path[length - 1] == '\\') return true;
        return Append("\\", 1);
    }
};

// One name part copied into a buffer of its own: at most 255 characters, room
// for a guard character and the terminator.
struct NamePart {
    char text[258];
    void Set(const char* from, size_t n) {
        if (n > 255) n = 255;
        memcpy(text, from, n);
        text[n] = 0;
    }
};

}  // namespace

PlanResult PlanOutputPath(const char* targetDir, const char* dirText, const char* name, FileNameRules rules,
                          OutputPathPlan* plan) {
    PathWriter w = {plan, 0};
    plan->path[0] = 0;
    plan->dirCount = 0;
    plan->nameStart = 0;

    NamePart file;
    file.Set(name, strlen(name));
    NeutraliseSeparators(file.text);
    if (IsNavigationComponent(file.text)) return PLAN_BAD_NAME;
    GuardReservedName(file.text, sizeof file.text);

    if (!w.Append(targetDir, strlen(targetDir))) return PLAN_TOO_LONG;

    const char* p = dirText ? dirText : "";
    if (*p) {
        for (;;) {
            const char* end = p;
            while (*end && *end != '/' && *end != '\\') end++;
            NamePart c;
            c.Set(p, (size_t)(end - p));
            if (!w.Separate()) return PLAN_TOO_LONG;
            NeutraliseSeparators(c.text);
            bool follow = !IsNavigationComponent(c.text);
            if (follow) {
                ApplyFileNameRules(c.text, rules);
                follow = !IsNavigationComponent(c.text);
            }
            if (follow) {
                GuardReservedName(c.text, sizeof c.text);
                if (!w.Append(c.text, strlen(c.text))) return PLAN_TOO_LONG;
            }
            // A component not followed checks the directory reached so far again.
            if (plan->dirCount < MAX_DIR_CHECKS) plan->dirEnds[plan->dirCount++] = (uint16_t)w.length;
            if (!*end) break;
            p = end + 1;
        }
        if (!w.Separate()) return PLAN_TOO_LONG;
    }

    plan->nameStart = (uint16_t)w.length;
    if (!w.Append(file.text, strlen(file.text))) return PLAN_TOO_LONG;
    return PLAN_OK;
}

size_t CharBoundaryPrefix(const char* text, size_t maxBytes, bool (*isLeadByte)(uint8_t)) {
    size_t i = 0;
    while (text[i] && i < maxBytes) {
        size_t step = (isLeadByte && isLeadByte((uint8_t)text[i]) && text[i + 1]) ? 2 : 1;
        if (i + step > maxBytes) break;
        i += step;
    }
    return i;
}

void CopyBoundedText(char* dst, size_t capacity, const char* src) {
    size_t n = strnlen(src, capacity - 1);
    memcpy(dst, src, n);
    dst[n] = 0;
}

void AppendWithinCapacity(char* dst, size_t capacity, const char* src, bool (*isLeadByte)(uint8_t)) {
    if (capacity == 0) return;
    size_t used = strnlen(dst, capacity - 1);
    size_t n = CharBoundaryPrefix(src, capacity - 1 - used, isLeadByte);
    memcpy(dst + used, src, n);
    dst[used + n] = 0;
}
