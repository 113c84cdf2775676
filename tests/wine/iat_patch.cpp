/*
 * Walks the import descriptors of a PE image already mapped in memory, finds one function by name
 * and overwrites its address slot. ImportPatch keeps the displaced address and writes it back
 * through a second walk in its destructor, so the module must still be loaded and both strings
 * alive by then.
 */
#include "tests/wine/iat_patch.h"

#include <string.h>

void* PatchImport(HMODULE module, const char* dllName, const char* function, void* replacement) {
    BYTE* base = (BYTE*)module;
    IMAGE_DOS_HEADER* dos = (IMAGE_DOS_HEADER*)base;
    IMAGE_NT_HEADERS* nt = (IMAGE_NT_HEADERS*)(base + dos->e_lfanew);
    IMAGE_DATA_DIRECTORY dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress) return nullptr;
    for (IMAGE_IMPORT_DESCRIPTOR* d = (IMAGE_IMPORT_DESCRIPTOR*)(base + dir.VirtualAddress); d->Name; d++) {
        if (lstrcmpiA((const char*)(base + d->Name), dllName) != 0) continue;
        // The loader has replaced the FirstThunk entries with addresses, so names are read from
        // OriginalFirstThunk where there is one; both arrays run in step.
        IMAGE_THUNK_DATA* names = (IMAGE_THUNK_DATA*)(base + (d->OriginalFirstThunk ? d->OriginalFirstThunk
                                                                                      : d->FirstThunk));
        IMAGE_THUNK_DATA* slots = (IMAGE_THUNK_DATA*)(base + d->FirstThunk);
        for (; names->u1.AddressOfData; names++, slots++) {
            // An ordinal import holds a number here, not the offset of a name.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            IMAGE_IMPORT_BY_NAME* byName = (IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData);
            if (strcmp((const char*)byName->Name, function) != 0) continue;
            DWORD old;
            // Import slots may lie in a read-only page.
            VirtualProtect(&slots->u1.Function, sizeof(void*), PAGE_READWRITE, &old);
            void* previous = (void*)slots->u1.Function;
            slots->u1.Function = (ULONG_PTR)replacement;
            VirtualProtect(&slots->u1.Function, sizeof(void*), old, &old);
            return previous;
        }
    }
    return nullptr;
}

ImportPatch::ImportPatch(HMODULE module, const char* dllName, const char* function, void* replacement)
    : module_(module), dll_(dllName), function_(function) {
    original_ = PatchImport(module, dllName, function, replacement);
}

ImportPatch::~ImportPatch() {
    if (original_) PatchImport(module_, dll_, function_, original_);
}
