// Replaces an entry of a loaded module's import address table, so a test can
// watch or steer what the engine gets from a system call (DefWindowProcA,
// GetVersion, MessageBoxA, ...).
#pragma once

#include <windows.h>

// Returns the previous target, or null when the module does not import it.
void* PatchImport(HMODULE module, const char* dllName, const char* function, void* replacement);

// Patches for the lifetime of the object and restores on destruction.
class ImportPatch {
public:
    ImportPatch(HMODULE module, const char* dllName, const char* function, void* replacement);
    ~ImportPatch();
    void* original() const { return original_; }
    bool ok() const { return original_ != nullptr; }

private:
    HMODULE module_;
    const char* dll_;
    const char* function_;
    void* original_;
};
