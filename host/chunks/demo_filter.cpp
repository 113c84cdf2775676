// The demo section. Not written yet: a document with no entries.
#include <windows.h>

#include "host/chunks/qtvch.h"

extern "C" uint32_t __cdecl CHKitOpenDemo(uint32_t entries) {
    (void)entries;
    uint32_t filter = CHKitCreateDocument();
    CHKitAddSection(filter, 0, KIT_SECTION_ARCHIVE);
    CHKitSetSectionFlags(filter, 0, KIT_SECTION_COMPLETE);
    return filter;
}
