// The host kit's viewer library: copying one storage of a compound file out
// into a compound file of its own, for the engine's save and open of an entry
// of an OLE storage document.
#include <windows.h>
#include <objbase.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "host/ole/storage_names.h"
#include "host/viewlib/qtvvw.h"
#include "vovav/host_libs.h"

namespace {

uint32_t g_storageCopies;

// COM for the calling thread, when it has none yet; balanced on the way out.
struct ComScope {
    bool mine;
    ComScope() { mine = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
    ~ComScope() {
        if (mine) CoUninitialize();
    }
};

IStorage* OpenChild(IStorage* parent, const wchar_t* name) {
    IStorage* child = nullptr;
    if (FAILED(parent->OpenStorage(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &child)))
        return nullptr;
    return child;
}

// The sub-storage of the root with the given ANSI name. A name the code page
// cannot show exactly does not convert back, so the root's storages are then
// compared by their ANSI form, the first one matching.
IStorage* OpenNamedStorage(IStorage* root, const char* name) {
    std::wstring wide = WideFromAnsi(name);
    if (!wide.empty()) {
        if (IStorage* s = OpenChild(root, wide.c_str())) return s;
    }
    IEnumSTATSTG* it = nullptr;
    if (FAILED(root->EnumElements(0, nullptr, 0, &it)) || !it) return nullptr;
    IStorage* found = nullptr;
    STATSTG st;
    ULONG got = 0;
    while (!found && (memset(&st, 0, sizeof st), it->Next(1, &st, &got) == S_OK) && got == 1) {
        if (st.type == STGTY_STORAGE && st.pwcsName && AnsiStorageName(st.pwcsName) == name)
            found = OpenChild(root, st.pwcsName);
        CoTaskMemFree(st.pwcsName);
    }
    it->Release();
    return found;
}

// Copies the storage's streams, storages and class into a new compound file.
bool CopyInto(IStorage* source, const std::wstring& outPath) {
    IStorage* out = nullptr;
    if (FAILED(StgCreateDocfile(outPath.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &out)) ||
        !out)
        return false;  // nothing was created
    bool ok = SUCCEEDED(source->CopyTo(0, nullptr, nullptr, out));
    STATSTG st;
    if (ok && SUCCEEDED(source->Stat(&st, STATFLAG_NONAME))) ok = SUCCEEDED(out->SetClass(st.clsid));
    if (ok) ok = SUCCEEDED(out->Commit(STGC_DEFAULT));
    out->Release();
    // A partial copy is not left behind.
    if (!ok) DeleteFileW(outPath.c_str());
    return ok;
}

}  // namespace

// hostText: the compound file's path; filterText: the name of one storage in
// its root; outPath: the compound file to write. Non-zero when it was written.
uint32_t __cdecl VWOLECopyStorageForArchive(uint32_t context, const char* hostText, const char* filterText,
                                            const char* outPath) {
    (void)context;
    if (!hostText || !filterText || !outPath || !hostText[0] || !filterText[0] || !outPath[0]) return 0;
    std::wstring archive = WideFromAnsi(hostText), output = WideFromAnsi(outPath);
    if (archive.empty() || output.empty()) return 0;

    ComScope com;
    IStorage* root = nullptr;
    if (FAILED(StgOpenStorage(archive.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &root)) ||
        !root)
        return 0;
    bool ok = false;
    if (IStorage* source = OpenNamedStorage(root, filterText)) {
        ok = CopyInto(source, output);
        source->Release();
    }
    root->Release();
    if (ok) g_storageCopies++;
    return ok ? 1 : 0;
}

uint32_t __cdecl VWKitStorageCopies(void) { return g_storageCopies; }
