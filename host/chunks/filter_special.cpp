// CHDoFilterSpecial: the filter's extraction of one entry. Until a producer
// supplies extraction callbacks this reports a failure.
#include <windows.h>

#include "host/chunks/qtvch.h"
#include "host/chunks/section_store.h"

extern "C" uint32_t __cdecl CHDoFilterSpecial(uint32_t request, uint32_t arg2, uint32_t arg3, uint32_t arg4,
                                              uint32_t arg5, uint32_t filter) {
    (void)request; (void)arg2; (void)arg3; (void)arg5; (void)filter;
    uint16_t* resultCode = (uint16_t*)(uintptr_t)arg4;
    if (resultCode) *resultCode = 1;
    return 0;
}
