// The kit's compound-file filter and the viewer library's storage copy: a
// structured-storage file built here, listed by OpenOleDocument, its storages
// saved and opened by the engine through the viewer library and read back.
#include <gtest/gtest.h>
#include <objbase.h>
#include <string.h>

#include <map>

#include "host/chunks/ole_filter.h"
#include "host/chunks/qtvch.h"
#include "tests/support/library_numbers.h"
#include "tests/wine/extract_bed.h"
#include "tests/wine/kit_section.h"

namespace {

typedef uint32_t(__cdecl* CopyStorageFn)(uint32_t, const char*, const char*, const char*);

CopyStorageFn CopyStorage() {
    static CopyStorageFn fn =
        (CopyStorageFn)(void*)GetProcAddress(LoadLibraryA("QTVVW.dll"), "VWOLECopyStorageForArchive");
    return fn;
}

struct Com {
    bool mine;
    Com() { mine = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
    ~Com() {
        if (mine) CoUninitialize();
    }
};

std::wstring Wide(const std::string& s) {
    wchar_t w[MAX_PATH] = L"";
    MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, w, MAX_PATH);
    return w;
}

void PutStream(IStorage* s, const wchar_t* name, const std::string& data) {
    IStream* stream = nullptr;
    ASSERT_HRESULT_SUCCEEDED(
        s->CreateStream(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream));
    ULONG written = 0;
    ASSERT_HRESULT_SUCCEEDED(stream->Write(data.data(), (ULONG)data.size(), &written));
    stream->Release();
}

IStorage* PutStorage(IStorage* parent, const wchar_t* name) {
    IStorage* s = nullptr;
    parent->CreateStorage(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s);
    return s;
}

// The bytes of the stream at a path of element names inside a compound file;
// "<missing>" when there is none.
std::string ReadStream(const std::string& file, const std::vector<std::wstring>& names) {
    IStorage* s = nullptr;
    if (FAILED(StgOpenStorage(Wide(file).c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &s)))
        return "<missing>";
    // A storage stays open while its inner ones are used.
    std::vector<IStorage*> open = {s};
    for (size_t i = 0; i + 1 < names.size() && s; i++) {
        IStorage* inner = nullptr;
        s->OpenStorage(names[i].c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &inner);
        s = inner;
        if (s) open.push_back(s);
    }
    std::string out = "<missing>";
    IStream* stream = nullptr;
    if (s && SUCCEEDED(s->OpenStream(names.back().c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) {
        out.clear();
        char buffer[4096];
        ULONG got = 0;
        while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &got)) && got) out.append(buffer, got);
        stream->Release();
    }
    for (size_t i = open.size(); i-- > 0;) open[i]->Release();
    return out;
}

const std::string kOne = "the first stream of Alpha";
const std::string kBeta = "Beta's own data";
const std::string kDeep = "a stream two storages down";
std::string TwoData() { return std::string(5000, 'x') + "end"; }
const wchar_t* const kGamma = L"Gamma \u65e5\u672c";  // not all of it has an ANSI form

// Root: storages Alpha {One, Two}, Beta {Data, Inner {Deep}}, Gamma {G}, and a
// stream that is not a storage. Alpha is given a modification time.
void BuildCompoundFile(const std::string& path, FILETIME alphaTime) {
    IStorage* root = nullptr;
    ASSERT_HRESULT_SUCCEEDED(StgCreateDocfile(Wide(path).c_str(),
                                              STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &root));
    IStorage* alpha = PutStorage(root, L"Alpha");
    ASSERT_TRUE(alpha);
    PutStream(alpha, L"One", kOne);
    PutStream(alpha, L"Two", TwoData());
    alpha->Release();
    IStorage* beta = PutStorage(root, L"Beta");
    ASSERT_TRUE(beta);
    PutStream(beta, L"Data", kBeta);
    IStorage* inner = PutStorage(beta, L"Inner");
    ASSERT_TRUE(inner);
    PutStream(inner, L"Deep", kDeep);
    inner->Release();
    beta->Release();
    IStorage* gamma = PutStorage(root, kGamma);
    ASSERT_TRUE(gamma);
    PutStream(gamma, L"G", "g");
    gamma->Release();
    PutStream(root, L"Loose", "not an entry");
    root->SetElementTimes(L"Alpha", nullptr, nullptr, &alphaTime);
    ASSERT_HRESULT_SUCCEEDED(root->Commit(STGC_DEFAULT));
    root->Release();
}

// The modification time of a root element as the system reports it.
FILETIME ElementTime(const std::string& path, const wchar_t* name) {
    FILETIME t = {0, 0};
    IStorage* root = nullptr;
    if (FAILED(StgOpenStorage(Wide(path).c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &root)))
        return t;
    IEnumSTATSTG* it = nullptr;
    root->EnumElements(0, nullptr, 0, &it);
    STATSTG st;
    ULONG got = 0;
    // Cleared each time: an enumerator need not report times at all.
    while (it && (memset(&st, 0, sizeof st), it->Next(1, &st, &got) == S_OK) && got == 1) {
        if (lstrcmpW(st.pwcsName, name) == 0) t = st.mtime;
        CoTaskMemFree(st.pwcsName);
    }
    if (it) it->Release();
    root->Release();
    return t;
}

// The text the second form of CHDoFilterSpecial leaves for an entry.
std::string StorageNameOf(uint32_t filter, int16_t entry) {
    HGLOBAL request = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 20);
    uint8_t* r = (uint8_t*)GlobalLock(request);
    memcpy(r + 0x0E, &entry, 2);
    GlobalUnlock(request);
    char name[256];
    memset(name, 'z', sizeof name);
    CHDoFilterSpecial((uint32_t)(uintptr_t)request, (uint32_t)(uintptr_t)name, 0, 0, 0, filter);
    GlobalFree(request);
    return std::string(name, strnlen(name, sizeof name));
}

std::string g_archivePath;

}  // namespace

TEST(OleFilter, TakesOnlyCompoundFiles) {
    ScratchDir scratch;
    WriteFileText(scratch.path() + "plain.txt", "just text, longer than a signature");
    EXPECT_EQ(0u, OpenOleDocument((scratch.path() + "plain.txt").c_str()));
    EXPECT_EQ(0u, OpenOleDocument((scratch.path() + "missing.stg").c_str()));
}

// A compound file of three root storages, built here and opened as a document
// of the kit, produced to its end.
class OleDocument : public testing::Test {
protected:
    void SetUp() override {
        path_ = scratch_.path() + "doc.stg";
        BuildCompoundFile(path_, FILETIME{0x8A3C0000u, 0x01D7102Bu});  // Alpha: 2021-03
        ASSERT_FALSE(HasFatalFailure());
        doc_.filter = OpenOleDocument(path_.c_str());
        ASSERT_NE(0u, doc_.filter);
        for (int step = 0; step < 10 && !doc_.Status().complete; step++)
            EXPECT_LE(CHKitProduce(doc_.filter, 1), 1u);
        ASSERT_EQ(1u, doc_.Status().complete);
        entries_ = SectionEntries(doc_.filter);
        for (auto& e : entries_) byName_[e.second[ARCF_NAME]] = e.first;
    }

    // Opens the engine's view of the document as the viewer does; saved
    // entries go to target_.
    void OpenView() {
        target_ = scratch_.path() + "out\\";
        CreateDirectoryA(target_.c_str(), nullptr);
        ASSERT_TRUE(boxes_.ok() && volume_.ok() && dialog_.ok());
        HostHeader& host = bed_.rec()->host;
        host.filterHandle = doc_.filter;
        host.fileType = CHKitFileType(doc_.filter);
        host.linkedRecord = &host;
        host.oleCopyContext = doc_.filter;
        g_archivePath = path_;
        bed_.onHostService = [](HostBed&, uint32_t code, void* buffer) -> uint32_t {
            if (code == 6) strcpy((char*)buffer, g_archivePath.c_str());
            return 0;
        };
        bed_.Open();
        ASSERT_EQ((std::vector<int32_t>{0, 1, 2}), bed_.ListedEntries());
    }

    // Opens the entry as a double click would.
    void OpenEntry(const std::string& name) {
        SendMessageA(bed_.listBox(), LB_SETSEL, FALSE, -1);
        SendMessageA(bed_.listBox(), LB_SETCARETINDEX, byName_[name], FALSE);
        bed_.ClearNotes();
        bed_.Send(DEM_OPENENTRY);
    }

    Com com_;
    ScratchDir scratch_;
    std::string path_;
    std::string target_;
    ArchiveDocument doc_;
    std::map<int16_t, EntryFieldMap> entries_;
    std::map<std::string, int16_t> byName_;
    // Declared after the document, so that the view goes first.
    MessageBoxes boxes_;
    VolumeFileSystem volume_{"NTFS"};
    SaveDialog dialog_{""};
    HostBed bed_;
};

TEST_F(OleDocument, IsAnOleStorageSectionListedToItsEnd) {
    EXPECT_EQ(1805, CHKitFileType(doc_.filter));
    EXPECT_EQ((uint32_t)KIT_KIND_OLE, doc_.Status().kind);
    EXPECT_EQ(3u, doc_.Status().entriesListed);
    EXPECT_STREQ("", doc_.Status().message);
    EXPECT_EQ(5, SectionTypeOf(doc_.filter));
    EXPECT_EQ(1, SectionFlagsOf(doc_.filter) & 1);
}

// One entry per storage of the root, in the root's order; streams inside,
// nested ones too, make up the size.
TEST_F(OleDocument, ListsEachRootStorageWithItsSizeAndTime) {
    ASSERT_EQ(3u, entries_.size());
    ASSERT_EQ(1u, byName_.count("Alpha"));
    ASSERT_EQ(1u, byName_.count("Beta"));
    ASSERT_EQ(1u, byName_.count(AnsiText(kGamma)));
    struct {
        const wchar_t* wide;
        uint32_t size;
    } sizes[] = {{L"Alpha", (uint32_t)(kOne.size() + TwoData().size())},
                 {L"Beta", (uint32_t)(kBeta.size() + kDeep.size())},
                 {kGamma, 1}};
    for (const auto& row : sizes) {
        std::string name = AnsiText(row.wide);
        SCOPED_TRACE(name);
        EntryFieldMap& fields = entries_[byName_[name]];
        ASSERT_EQ(4u, fields[ARCF_SIZE].size());
        uint32_t size;
        memcpy(&size, fields[ARCF_SIZE].data(), 4);
        EXPECT_EQ(row.size, size);
        EXPECT_EQ(std::string(2, '\0'), fields[ARCF_CODE]);
        EXPECT_EQ(name, StorageNameOf(doc_.filter, byName_[name]));
        // The modification time, where the system reports one, in local MS-DOS form.
        FILETIME utc = ElementTime(path_, row.wide);
        if (utc.dwLowDateTime == 0 && utc.dwHighDateTime == 0) {
            EXPECT_EQ(0u, fields.count(ARCF_DATE));
            EXPECT_EQ(0u, fields.count(ARCF_TIME));
        } else {
            SYSTEMTIME su, sl;
            FILETIME local;
            WORD date, time;
            FileTimeToSystemTime(&utc, &su);
            SystemTimeToTzSpecificLocalTime(nullptr, &su, &sl);
            SystemTimeToFileTime(&sl, &local);
            FileTimeToDosDateTime(&local, &date, &time);
            EXPECT_EQ(std::string((const char*)&date, 2), fields[ARCF_DATE]);
            EXPECT_EQ(std::string((const char*)&time, 2), fields[ARCF_TIME]);
        }
    }
    EXPECT_EQ("", StorageNameOf(doc_.filter, 3));
}

// Saving Beta writes a compound file holding Beta's streams and storages.
TEST_F(OleDocument, SavedStorageHoldsItsStreamsAndStorages) {
    dialog_.chosen = scratch_.path() + "out\\x";
    OpenView();
    ASSERT_FALSE(HasFatalFailure());
    SelectPositions(bed_, {byName_["Beta"]});
    RequestSave(bed_, 1);
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_EQ(std::vector<std::string>{"Beta"}, ListFiles(target_));
    EXPECT_EQ(kBeta, ReadStream(target_ + "Beta", {L"Data"}));
    EXPECT_EQ(kDeep, ReadStream(target_ + "Beta", {L"Inner", L"Deep"}));
}

// Opening Alpha copies it to the temporary file the host is asked to view.
TEST_F(OleDocument, OpenedStorageIsCopiedForViewing) {
    OpenView();
    ASSERT_FALSE(HasFatalFailure());
    OpenEntry("Alpha");
    EXPECT_TRUE(boxes_.shown.empty());
    ASSERT_EQ(1u, bed_.NotesOf(DEN_VIEWFILE).size());
    std::string viewed = bed_.rec()->viewRequest.path;
    EXPECT_EQ(kOne, ReadStream(viewed, {L"One"}));
    EXPECT_EQ(TwoData(), ReadStream(viewed, {L"Two"}));
    DeleteFileA(viewed.c_str());
}

// A host that names no compound file: the copy fails, the engine says so, and
// the temporary name is not left behind.
TEST_F(OleDocument, CopyFromAFileThatIsNoCompoundFileIsReported) {
    OpenView();
    ASSERT_FALSE(HasFatalFailure());
    WriteFileText(scratch_.path() + "plain.txt", "just text, longer than a signature");
    g_archivePath = scratch_.path() + "plain.txt";
    OpenEntry("Alpha");
    EXPECT_TRUE(bed_.NotesOf(DEN_VIEWFILE).empty());
    ASSERT_EQ(1u, boxes_.shown.size());
    EXPECT_EQ(LibraryText(TEXT_NOT_EXTRACTABLE), boxes_.shown[0].text);
    EXPECT_FALSE(FileExists(bed_.rec()->extractPath));
}

TEST(OleFilter, StorageCopyFailuresLeaveTheOutputAlone) {
    Com com;
    ScratchDir scratch;
    std::string path = scratch.path() + "doc.stg";
    BuildCompoundFile(path, FILETIME{0, 0});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(CopyStorage());
    WriteFileText(scratch.path() + "plain.txt", "not a compound file at all");

    // A name the code page cannot show exactly still finds its storage.
    std::string out = scratch.path() + "gamma.stg";
    EXPECT_NE(0u, CopyStorage()(0, path.c_str(), AnsiText(kGamma).c_str(), out.c_str()));
    EXPECT_EQ("g", ReadStream(out, {L"G"}));

    struct {
        const char* what;
        std::string archive, storage;
    } table[] = {
        {"no such storage", path, "NoSuchStorage"},
        {"a stream, not a storage", path, "Loose"},
        {"empty name", path, ""},
        {"archive missing", scratch.path() + "missing.stg", "Alpha"},
        {"archive not a compound file", scratch.path() + "plain.txt", "Alpha"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        std::string fresh = scratch.path() + "fresh.stg", existing = scratch.path() + "existing.stg";
        WriteFileText(existing, "before");
        EXPECT_EQ(0u, CopyStorage()(0, row.archive.c_str(), row.storage.c_str(), fresh.c_str()));
        EXPECT_FALSE(FileExists(fresh));
        EXPECT_EQ(0u, CopyStorage()(0, row.archive.c_str(), row.storage.c_str(), existing.c_str()));
        EXPECT_EQ("before", ReadFileText(existing));
    }

    // An output that cannot be created: nothing is written, the archive is intact.
    EXPECT_EQ(0u, CopyStorage()(0, path.c_str(), "Alpha", (scratch.path() + "no\\such\\dir.stg").c_str()));
    EXPECT_EQ(kOne, ReadStream(path, {L"Alpha", L"One"}));
}
