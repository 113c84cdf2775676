// Random entry directories and names through the output-path plan under each
// rule set and kind of code page: the plan never writes past its buffers, and a
// planned path always lies under the target, with no part that leads elsewhere,
// names a device, holds a character that hides or ends in a dot or space; a
// trail byte of the value of a separator is never taken for one.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "extract/file_name_rules.h"

static void Check(bool ok) {
    if (!ok) abort();
}

static bool LeadByte(uint8_t b) { return b >= 0x81 && b <= 0xFE; }

// Every byte from 0x80 up is part of a well-formed UTF-8 sequence.
static bool WellFormedUtf8(const char* text) {
    const CodePage utf8 = Utf8CodePage();
    for (const char* p = text; *p; p += CharLengthAt(utf8, p))
        if (CharLengthAt(utf8, p) == 1 && (uint8_t)*p >= 0x80) return false;
    return true;
}

// The rules keep UTF-8 well formed: they neither split a sequence nor replace
// a byte of one.
static void CheckRulesKeepUtf8(const char* name, FileNameRules rules) {
    if (!WellFormedUtf8(name)) return;
    char adjusted[256];
    strcpy(adjusted, name);
    AdjustOutputName(adjusted, rules, Utf8CodePage());
    Check(WellFormedUtf8(adjusted));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    FileNameRules rules = (FileNameRules)(data[0] % 4);
    const CodePage codePages[] = {SingleByteCodePage(), Utf8CodePage(), {false, LeadByte, false}};
    const CodePage& cp = codePages[(data[0] / 4) % 3];
    size_t split = data[1];
    data += 2;
    size -= 2;
    if (split > size) split = size;
    // Both texts at most 255 bytes, as the entry's fields hold them.
    char dirText[256], name[256];
    size_t dirLength = split < 255 ? split : 255;
    size_t nameLength = size - split < 255 ? size - split : 255;
    memcpy(dirText, data, dirLength);
    dirText[dirLength] = 0;
    memcpy(name, data + split, nameLength);
    name[nameLength] = 0;

    CheckRulesKeepUtf8(name, rules);

    const char* target = "C:\\OUT\\";
    OutputPathPlan plan;
    PlanResult result = PlanOutputPath(target, dirText, name, rules, cp, &plan);
    if (result != PLAN_OK) return 0;

    size_t length = strlen(plan.path);
    Check(length <= MAX_OUTPUT_PATH);
    Check(strncmp(plan.path, target, strlen(target)) == 0);
    Check(plan.nameStart >= strlen(target) && plan.nameStart < length);
    const char* rest = plan.path + strlen(target);
    for (const char* q = rest; *q; q += CharLengthAt(cp, q)) Check(CharLengthAt(cp, q) > 1 || (*q != ':' && *q != '/'));
    char part[MAX_OUTPUT_PATH + 1];
    const char* p = rest;
    for (;;) {
        // Parts end at a backslash of its own: a trail byte of that value
        // belongs to its character.
        const char* end = p;
        while (*end && !(*end == '\\' && CharLengthAt(cp, end) == 1)) end += CharLengthAt(cp, end);
        if (!*end) end = nullptr;
        size_t n = end ? (size_t)(end - p) : strlen(p);
        memcpy(part, p, n);
        part[n] = 0;
        Check(!IsNavigationComponent(part));
        Check(!IsReservedDeviceName(part, cp));
        Check(n > 0 && part[n - 1] != '.' && part[n - 1] != ' ');
        for (size_t i = 0; i < n; i += CharLengthAt(cp, part + i)) {
            uint32_t value;
            Check(HiddenCharAt(cp, part + i, &value) == 0);
        }
        if (!end) break;
        p = end + 1;
    }
    for (uint16_t i = 0; i < plan.dirCount; i++) Check(plan.dirEnds[i] >= strlen(target) && plan.dirEnds[i] <= plan.nameStart);
    return 0;
}
