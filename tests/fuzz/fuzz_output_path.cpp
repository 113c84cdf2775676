// Random entry directories and names through the output-path plan under each
// rule set and kind of code page: the plan never writes past its buffers, and a
// planned path always lies under the target, with no part that leads elsewhere,
// names a device, holds a character that hides or ends in a dot or space.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "extract/file_name_rules.h"

static void Check(bool ok) {
    if (!ok) abort();
}

static bool LeadByte(uint8_t b) { return b >= 0x81 && b <= 0xFE; }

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

    const char* target = "C:\\OUT\\";
    OutputPathPlan plan;
    PlanResult result = PlanOutputPath(target, dirText, name, rules, cp, &plan);
    if (result != PLAN_OK) return 0;

    size_t length = strlen(plan.path);
    Check(length <= MAX_OUTPUT_PATH);
    Check(strncmp(plan.path, target, strlen(target)) == 0);
    Check(plan.nameStart >= strlen(target) && plan.nameStart < length);
    const char* rest = plan.path + strlen(target);
    Check(strchr(rest, ':') == nullptr && strchr(rest, '/') == nullptr);
    char part[MAX_OUTPUT_PATH + 1];
    const char* p = rest;
    for (;;) {
        const char* end = strchr(p, '\\');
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
