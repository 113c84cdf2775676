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

void ApplyFileNameRules(char* name, FileNameRules rules, const CodePage& cp) {
    if (rules == RULES_NONE) return;
    const bool fat = rules == RULES_FAT;
    size_t length = strlen(name);
    // Each character is decided by its own value; under FAT rules the last dot
    // after position 0 (the first one a backward scan meets) becomes the
    // extension dot and every other dot '_'. Replacements never make a dot, so
    // a forward scan decides the same.
    long extDot = -1;
    for (size_t i = 0, n; i < length; i += n) {
        n = CharLengthAt(cp, name + i);
        if (n != 1) continue;
        uint8_t c = (uint8_t)name[i];
        bool replace = rules == RULES_NTFS ? NtfsReplaces(c) : FatReplaces(c);
        if (replace) {
            name[i] = '~';
        } else if (fat && c == '.') {
            if (i > 0) {
                if (extDot >= 0) name[extDot] = '_';
                extDot = (long)i;
            } else if (length != 1) {
                name[i] = '_';
            }
        }
    }
    if (!fat) return;

    // 8.3 form: a stem of at most 8 bytes, an extension of at most 3, both of
    // whole characters.
    const size_t stem = CharBoundaryPrefix(name, 8, cp);
    if (extDot > 8) {
        memmove(name + stem, name + extDot, length - (size_t)extDot + 1);
        length -= (size_t)extDot - stem;
        extDot = (long)stem;
    } else if (extDot < 0 && length >= 9) {
        // The character that no longer fits the stem gives way to the dot.
        size_t lost = CharLengthAt(cp, name + stem);
        name[stem] = '.';
        memmove(name + stem + 1, name + stem + lost, length - stem - lost + 1);
        length -= lost - 1;
        extDot = (long)stem;
    }
    if (extDot >= 0) {
        char* extension = name + extDot + 1;
        extension[CharBoundaryPrefix(extension, 3, cp)] = 0;
    }
}

bool IsNavigationComponent(const char* component) {
    for (const char* p = component; *p; p++)
        if (*p != '.' && *p != ' ') return false;
    return true;
}

static char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

// The length of a superscript digit ¹, ² or ³ at text in the code page, 0 if none.
static size_t SuperscriptDigitAt(const char* text, const CodePage& cp) {
    const uint8_t* s = (const uint8_t*)text;
    bool digit = s[0] == 0xB9 || s[0] == 0xB2 || s[0] == 0xB3;
    if (cp.utf8) return s[0] == 0xC2 && (s[1] == 0xB9 || s[1] == 0xB2 || s[1] == 0xB3) ? 2 : 0;
    return cp.latinSuperscripts && digit ? 1 : 0;
}

bool IsReservedDeviceName(const char* component, const CodePage& cp) {
    size_t base = 0;
    while (component[base] && component[base] != '.' && component[base] != ':') base++;
    while (base > 0 && component[base - 1] == ' ') base--;
    char upper[8] = {0};
    if (base < 3 || base >= sizeof upper) return false;
    for (size_t i = 0; i < base; i++) upper[i] = AsciiUpper(component[i]);
    if (base == 3)
        return !strcmp(upper, "CON") || !strcmp(upper, "PRN") || !strcmp(upper, "AUX") || !strcmp(upper, "NUL");
    if (!strcmp(upper, "CONIN$") || !strcmp(upper, "CONOUT$")) return true;
    if (strncmp(upper, "COM", 3) && strncmp(upper, "LPT", 3)) return false;
    if (base == 4 && upper[3] >= '1' && upper[3] <= '9') return true;
    size_t super = SuperscriptDigitAt(component + 3, cp);
    return super && base == 3 + super;
}

void ReplaceHiddenCharacters(char* name, const CodePage& cp) {
    char* out = name;
    for (const char* p = name; *p;) {
        uint32_t value;
        size_t hidden = HiddenCharAt(cp, p, &value);
        if (hidden) {
            *out++ = '_';
            p += hidden;
            continue;
        }
        for (size_t n = CharLengthAt(cp, p); n > 0; n--) *out++ = *p++;
    }
    *out = 0;
}

void TrimTrailingDotsAndSpaces(char* name) {
    size_t length = strlen(name);
    while (length > 0 && (name[length - 1] == '.' || name[length - 1] == ' ')) length--;
    name[length] = 0;
}

void AdjustOutputName(char* name, FileNameRules rules, const CodePage& cp) {
    ReplaceHiddenCharacters(name, cp);
    ApplyFileNameRules(name, rules, cp);
}

void NeutraliseSeparators(char* name, const CodePage& cp) {
    for (char* p = name; *p; p += CharLengthAt(cp, p)) {
        if (CharLengthAt(cp, p) != 1) continue;
        if (*p == '/' || *p == '\\') *p = '_';
        else if (*p == ':') *p = '~';
    }
}

bool GuardReservedName(char* name, size_t capacity, const CodePage& cp) {
    if (!IsReservedDeviceName(name, cp)) return true;
    size_t length = strlen(name);
    if (length + 2 > capacity) return false;
    memmove(name + 1, name, length + 1);
    name[0] = '_';
    return true;
}

// A separator of path parts ('/', '\\' or ':') that is a character of its own.
static bool IsPartSeparatorAt(const CodePage& cp, const char* p) {
    return CharLengthAt(cp, p) == 1 && (*p == '/' || *p == '\\' || *p == ':');
}

const char* NameExtension(const char* name, const CodePage& cp) {
    const char* dot = nullptr;
    const char* p = name;
    for (; *p; p += CharLengthAt(cp, p)) {
        if (IsPartSeparatorAt(cp, p)) dot = nullptr;
        else if (*p == '.') dot = p;
    }
    return dot ? dot : p;
}

// Whether the text's last character is a backslash: not the trail byte of a
// double-byte character, which can have that value.
static bool EndsInBackslashChar(const char* text, size_t length, const CodePage& cp) {
    if (length == 0 || text[length - 1] != '\\') return false;
    size_t last = 0;
    for (size_t i = 0; i < length; i += CharLengthAt(cp, text + i)) last = i;
    return last == length - 1;
}

namespace {

struct PathWriter {
    OutputPathPlan* plan;
    size_t length;
    const CodePage& cp;

    bool Append(const char* text, size_t n) {
        if (length + n > MAX_OUTPUT_PATH) return false;
        memcpy(plan->path + length, text, n);
        length += n;
        plan->path[length] = 0;
        return true;
    }
    // A separator before the next part, unless the path is empty (a part is
    // never rooted) or already ends in one: a backslash that is a character of
    // its own, not the trail byte of a double-byte character.
    bool Separate() {
        if (length == 0 || EndsInBackslash()) return true;
        return Append("\\", 1);
    }
    bool EndsInBackslash() const { return EndsInBackslashChar(plan->path, length, cp); }
};

// One name part copied into a buffer of its own: at most 255 bytes of whole
// characters, room for a guard character and the terminator.
struct NamePart {
    char text[258];
    void Set(const char* from, size_t n, const CodePage& cp) {
        if (n > 255) n = CharBoundaryPrefix(from, 255, cp);
        memcpy(text, from, n);
        text[n] = 0;
    }
};

// The end of the path component that starts at p: the next '/' or '\\' that is
// a character of its own, or the end of the text.
const char* ComponentEnd(const char* p, const CodePage& cp) {
    while (*p && !(CharLengthAt(cp, p) == 1 && (*p == '/' || *p == '\\'))) p += CharLengthAt(cp, p);
    return p;
}

}  // namespace

PlanResult PlanOutputPath(const char* targetDir, const char* dirText, const char* name, FileNameRules rules,
                          const CodePage& cp, OutputPathPlan* plan) {
    PathWriter w = {plan, 0, cp};
    plan->path[0] = 0;
    plan->dirCount = 0;
    plan->nameStart = 0;

    NamePart file;
    file.Set(name, strlen(name), cp);
    NeutraliseSeparators(file.text, cp);
    ReplaceHiddenCharacters(file.text, cp);
    if (IsNavigationComponent(file.text)) return PLAN_BAD_NAME;
    TrimTrailingDotsAndSpaces(file.text);
    GuardReservedName(file.text, sizeof file.text, cp);

    if (!w.Append(targetDir, strlen(targetDir))) return PLAN_TOO_LONG;

    const char* p = dirText ? dirText : "";
    if (*p) {
        for (;;) {
            const char* end = ComponentEnd(p, cp);
            NamePart c;
            c.Set(p, (size_t)(end - p), cp);
            if (!w.Separate()) return PLAN_TOO_LONG;
            NeutraliseSeparators(c.text, cp);
            ReplaceHiddenCharacters(c.text, cp);
            bool follow = !IsNavigationComponent(c.text);
            if (follow) {
                ApplyFileNameRules(c.text, rules, cp);
                TrimTrailingDotsAndSpaces(c.text);
                follow = !IsNavigationComponent(c.text);
            }
            if (follow) {
                GuardReservedName(c.text, sizeof c.text, cp);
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

size_t CharBoundaryPrefix(const char* text, size_t maxBytes, const CodePage& cp) {
    size_t i = 0;
    while (text[i]) {
        size_t step = CharLengthAt(cp, text + i);
        if (i + step > maxBytes) break;
        i += step;
    }
    return i;
}

void CopyBoundedText(char* dst, size_t capacity, const char* src, const CodePage& cp) {
    if (capacity == 0) return;
    size_t n = CharBoundaryPrefix(src, capacity - 1, cp);
    memmove(dst, src, n);
    dst[n] = 0;
}

void AppendWithinCapacity(char* dst, size_t capacity, const char* src, const CodePage& cp) {
    if (capacity == 0) return;
    size_t used = strnlen(dst, capacity - 1);
    size_t n = CharBoundaryPrefix(src, capacity - 1 - used, cp);
    memcpy(dst + used, src, n);
    dst[used + n] = 0;
}
