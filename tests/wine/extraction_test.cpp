// Extracting one entry: the flags that refuse it, cancel and filter errors that
// leave no file behind, the request blocks handed to the filter and the host, the
// OLE storage path, the temporary file of open-entry, and a close that arrives
// while a command waits in one of its nested message loops.
#include <gtest/gtest.h>
#include <string.h>

#include "extract/progress_dialog.h"
#include "tests/support/library_numbers.h"
#include "tests/wine/extract_bed.h"

namespace {

std::vector<std::string> Texts(const MessageBoxes& boxes) {
    std::vector<std::string> out;
    for (const ShownMessage& m : boxes.shown) out.push_back(m.text);
    return out;
}

class Extraction : public ExtractBed {
protected:
    // Opens the entry on the given list line, with the caret there and nothing selected.
    void OpenLine(int line) {
        SendMessageA(bed_.listBox(), LB_SETSEL, FALSE, -1);
        SendMessageA(bed_.listBox(), LB_SETCARETINDEX, line, FALSE);
        bed_.ClearNotes();
        bed_.Send(DEM_OPENENTRY);
    }
    void ExpectOneMessage(uint32_t number, UINT flags, const std::string& appended = "") {
        ASSERT_EQ(1u, boxes_.shown.size()) << testing::PrintToString(Texts(boxes_));
        EXPECT_EQ(LibraryText(number, appended), boxes_.shown[0].text);
        EXPECT_EQ(flags, boxes_.shown[0].flags);
        EXPECT_EQ(LibraryText(TEXT_CAPTION), boxes_.shown[0].caption);
        EXPECT_EQ(bed_.display(), boxes_.shown[0].owner);
    }
};

TEST_F(Extraction, FlagsRefuseTheEntryBeforeAnythingIsCreated) {
    struct {
        const char* flags;
        uint32_t message;  // 0: extracted normally
    } table[] = {
        {"TFFT", TEXT_ENCRYPTED},
        {"TTTT", TEXT_ENCRYPTED},
        {"TTF", TEXT_METHOD_UNSUPPORTED},
        {"TFTF", TEXT_NOT_A_FILE},
        {"T", TEXT_NOT_EXTRACTABLE},
        {"TF", TEXT_NOT_EXTRACTABLE},
        {"F", 0},
        {"", 0},
        {"FTTT", 0},
    };
    std::vector<TestEntry> entries;
    for (const auto& row : table) {
        TestEntry e = Named("e" + std::to_string(entries.size()) + ".txt");
        e.flags = row.flags;
        entries.push_back(e);
    }
    Load(entries);
    ASSERT_TRUE(boxes_.ok() && volume_.ok() && dialog_.ok());
    // Opened, a refused entry says why at once; saved with the others, it is
    // named with its reason in the one message at the end.
    std::vector<std::string> refused;
    for (int i = 0; i < (int)entries.size(); i++) {
        if (!table[i].message) continue;
        SCOPED_TRACE(std::string("flags \"") + table[i].flags + "\"");
        boxes_.shown.clear();
        OpenLine(i);
        ExpectOneMessage(table[i].message, 0x10);
        EXPECT_TRUE(extractor_.extracted.empty());
        EXPECT_TRUE(bed_.NotesOf(DEN_VIEWFILE).empty());
        refused.push_back(entries[i].name + ": " + LibraryText(table[i].message));
    }
    boxes_.shown.clear();
    RequestSave(bed_, 2);
    ASSERT_EQ(1u, boxes_.shown.size());
    EXPECT_EQ(SaveReportText((uint32_t)entries.size(), refused), boxes_.shown[0].text);
    EXPECT_EQ(BOX_OK_WARNING, boxes_.shown[0].flags);
    std::vector<std::string> saved;
    for (int i = 0; i < (int)entries.size(); i++) {
        if (table[i].message) continue;
        saved.push_back(entries[i].name);
        EXPECT_EQ(TestExtractor::DefaultData((int16_t)i), ReadFileText(target_ + entries[i].name)) << table[i].flags;
    }
    EXPECT_EQ(saved, ListFiles(target_));
}

// Cancel pressed while the filter writes: the filter is told to stop, the
// partly written file is removed, no message, and a save goes no further.
TEST_F(Extraction, CancelDuringTheFilterLeavesNoFile) {
    Load({Named("a.txt"), Named("b.txt")});
    extractor_.onStep = [&](int16_t, int step) {
        if (step == 2) SendMessageA(bed_.display(), DEM_CANCEL, 0, 0);
    };

    RequestSave(bed_, 2);
    EXPECT_EQ(std::vector<int16_t>{0}, extractor_.extracted);
    ASSERT_FALSE(extractor_.answers.empty());
    EXPECT_EQ(1u, extractor_.answers.back());
    EXPECT_TRUE(ListFiles(target_).empty());
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_EQ(0, bed_.rec()->busy);
    EXPECT_EQ(0, bed_.rec()->cancelRequested);

    OpenLine(1);
    EXPECT_EQ((std::vector<int16_t>{0, 1}), extractor_.extracted);
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_TRUE(bed_.NotesOf(DEN_VIEWFILE).empty());
    EXPECT_STRNE("", bed_.rec()->extractPath);
    EXPECT_FALSE(FileExists(bed_.rec()->extractPath));
}

TEST_F(Extraction, FilterFailureRemovesTheFile) {
    struct {
        uint16_t mode;
        uint16_t code;
        uint32_t message;
    } table[] = {{0, 2, TEXT_DAMAGED}, {0, 9, TEXT_SAVE_FAILED}, {1, 2, TEXT_DAMAGED}, {1, 9, TEXT_OPEN_FAILED}};
    Load({Named("a.txt"), Named("b.txt")});
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << " code " << row.code);
        extractor_.failCodes[0] = row.code;
        extractor_.extracted.clear();
        boxes_.shown.clear();
        if (row.mode == 0) {
            // The save goes on with the next entry and names the failed one at the end.
            RemoveTree(target_);
            CreateDirectoryA(target_.c_str(), nullptr);
            RequestSave(bed_, 2);
            EXPECT_EQ((std::vector<int16_t>{0, 1}), extractor_.extracted);
            EXPECT_EQ(std::vector<std::string>{"b.txt"}, ListFiles(target_));
            ASSERT_EQ(1u, boxes_.shown.size());
            EXPECT_EQ(SaveReportText(2, {"a.txt: " + LibraryText(row.message)}), boxes_.shown[0].text);
        } else {
            OpenLine(0);
            EXPECT_EQ(std::vector<int16_t>{0}, extractor_.extracted);
            EXPECT_TRUE(bed_.NotesOf(DEN_VIEWFILE).empty());
            EXPECT_FALSE(FileExists(bed_.rec()->extractPath));
            ExpectOneMessage(row.message, 0x10);
        }
    }
}

// What the filter receives, captured at the engine's call.
struct FilterCall {
    uint8_t request[20];
    uint32_t args[6];
    DWORD fileType;
    int calls;
};
FilterCall g_filterCall;
uint32_t(__cdecl* g_realFilterSpecial)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);

uint32_t __cdecl RecordFilterSpecial(uint32_t request, uint32_t a2, uint32_t a3, uint32_t a4, uint32_t a5,
                                     uint32_t a6) {
    g_filterCall.calls++;
    uint32_t args[6] = {request, a2, a3, a4, a5, a6};
    memcpy(g_filterCall.args, args, sizeof args);
    memset(g_filterCall.request, 0xEE, sizeof g_filterCall.request);
    if (const void* p = GlobalLock((HGLOBAL)(uintptr_t)request)) {
        if (GlobalSize((HGLOBAL)(uintptr_t)request) >= 20) memcpy(g_filterCall.request, p, 20);
        GlobalUnlock((HGLOBAL)(uintptr_t)request);
    }
    uint32_t handle;
    memcpy(&handle, g_filterCall.request, 4);
    g_filterCall.fileType = handle ? GetFileType((HANDLE)(uintptr_t)handle) : FILE_TYPE_UNKNOWN;
    return g_realFilterSpecial(request, a2, a3, a4, a5, a6);
}

uint32_t U32At(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

// Opening an entry: the temporary file carries the entry's extension and its
// data, the filter gets the 20-byte request with a disk file's handle, and the
// host gets the 308-byte description, reserved size described as 0.
TEST_F(Extraction, OpenDescribesTheFileToTheFilterAndTheHost) {
    TestEntry full = Named("Report.TXT");
    full.time = 0x1234;
    full.date = 0x5678;
    full.size = 0xFFFFFFFFll;
    TestEntry bare = Named("bare");
    bare.size = 77;
    TestEntry huge = Named("huge.img");
    huge.size = 5368709120ll;
    TestEntry nearly = Named("nearly.img");
    nearly.size = 0xFFFFFFFEll;
    Load({full, bare, huge, nearly});
    ImportPatch filter(EngineModule(), "QTVCH.dll", "CHDoFilterSpecial", (void*)RecordFilterSpecial);
    ASSERT_TRUE(filter.ok());
    g_realFilterSpecial = (decltype(g_realFilterSpecial))filter.original();

    struct {
        int line;
        const char* name;
        uint16_t time, date;
        uint32_t size;   // in 32 bits, 0 when not known there
        uint64_t whole;  // behind the 308 bytes
        const char* extension;
    } table[] = {{0, "Report.TXT", 0x1234, 0x5678, 0, 0, ".TXT"},
                 {1, "bare", 0, 0, 77, 77, ""},
                 {2, "huge.img", 0, 0, 0, 5368709120ull, ".img"},
                 {3, "nearly.img", 0, 0, 0xFFFFFFFEu, 0xFFFFFFFEull, ".img"}};
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        g_filterCall = {};
        OpenLine(row.line);
        ArchiveDisplay* rec = bed_.rec();
        std::vector<Notification> views = bed_.NotesOf(DEN_VIEWFILE);
        ASSERT_EQ(1u, views.size());
        EXPECT_EQ(0u, views[0].wParam);
        ASSERT_EQ((LPARAM)&rec->viewRequest, views[0].lParam);
        const ViewFileRequest& v = rec->viewRequest;
        EXPECT_EQ(308u, v.size);
        EXPECT_EQ(296u, v.pathBlockSize);
        EXPECT_EQ(2u, v.pathBlockKind);
        EXPECT_EQ(rec->extractPath, v.path);
        EXPECT_EQ(0u, v.zero10);
        EXPECT_EQ(1u, v.one14);
        EXPECT_STREQ(row.name, v.name);
        EXPECT_EQ(1u, v.forViewing);
        EXPECT_EQ(0u, v.zero120 | v.zero124 | v.zero128);
        EXPECT_EQ(row.time, v.time);
        EXPECT_EQ(row.date, v.date);
        EXPECT_EQ(row.size, v.entrySize);
        EXPECT_EQ(row.whole, (uint64_t)v.entrySizeHigh << 32 | v.entrySizeLow);
        EXPECT_STREQ(row.name, (const char*)bed_.Send(DEM_GETEXTRACTNAME));

        std::string path = rec->extractPath;
        EXPECT_EQ(0, _strnicmp(temp, path.c_str(), strlen(temp))) << path;
        std::string tail = path.substr(strlen(temp));
        EXPECT_EQ(std::string::npos, tail.find('\\')) << path;
        EXPECT_EQ(row.extension, tail.substr(tail.size() - strlen(row.extension))) << path;
        if (!*row.extension) {
            EXPECT_EQ(std::string::npos, tail.find('.')) << path;
        }
        EXPECT_EQ(TestExtractor::DefaultData((int16_t)row.line), ReadFileText(path));

        ASSERT_EQ(1, g_filterCall.calls);
        EXPECT_EQ((DWORD)FILE_TYPE_DISK, g_filterCall.fileType);
        EXPECT_EQ(0u, U32At(g_filterCall.request + 4));
        EXPECT_NE(0u, U32At(g_filterCall.request + 8));
        EXPECT_EQ((uint32_t)row.line, U32At(g_filterCall.request + 12) >> 16);
        EXPECT_EQ(0u, U32At(g_filterCall.request + 12) & 0xFFFF);
        EXPECT_EQ(0u, U32At(g_filterCall.request + 16));
        EXPECT_EQ((uint32_t)(uintptr_t)rec->extractRequest, g_filterCall.args[0]);
        EXPECT_EQ((uint32_t)(uintptr_t)rec, g_filterCall.args[2]);
        EXPECT_NE(0u, g_filterCall.args[3]);
        EXPECT_EQ(0u, g_filterCall.args[4]);
        EXPECT_EQ(rec->chunkFilter, g_filterCall.args[5]);
        DeleteFileA(path.c_str());
    }
}

// The temporary name is reserved exclusively: a file that already has the
// name with the entry's extension is never overwritten, and the system's own
// unique files are gone afterwards.
std::string g_tempDir;
std::vector<std::string> g_tempNames;
size_t g_tempNext;

DWORD WINAPI FixedTempPath(DWORD size, LPSTR buffer) {
    if (size <= g_tempDir.size()) return (DWORD)g_tempDir.size() + 1;
    strcpy(buffer, g_tempDir.c_str());
    return (DWORD)g_tempDir.size();
}

UINT WINAPI ScriptedTempFileName(LPCSTR dir, LPCSTR prefix, UINT, LPSTR out) {
    if (g_tempNext >= g_tempNames.size()) return 0;
    std::string name = std::string(dir) + g_tempNames[g_tempNext++];
    WriteFileText(name, "");
    strcpy(out, name.c_str());
    return 1;
}

TEST_F(Extraction, TemporaryFileIsNeverReused) {
    Load({Named("a.txt")});
    g_tempDir = scratch_.path();
    ImportPatch path(EngineModule(), "kernel32.dll", "GetTempPathA", (void*)FixedTempPath);
    ImportPatch name(EngineModule(), "kernel32.dll", "GetTempFileNameA", (void*)ScriptedTempFileName);
    ASSERT_TRUE(path.ok() && name.ok());

    WriteFileText(g_tempDir + "QTV1.txt", "keep");
    g_tempNames = {"QTV1.TMP", "QTV2.TMP"};
    g_tempNext = 0;
    OpenLine(0);
    EXPECT_EQ(g_tempDir + "QTV2.txt", bed_.rec()->extractPath);
    EXPECT_EQ(TestExtractor::DefaultData(0), ReadFileText(g_tempDir + "QTV2.txt"));
    EXPECT_EQ("keep", ReadFileText(g_tempDir + "QTV1.txt"));
    EXPECT_EQ((std::vector<std::string>{"QTV1.txt", "QTV2.txt", "out\\"}), ListFiles(g_tempDir));
    EXPECT_EQ(1u, bed_.NotesOf(DEN_VIEWFILE).size());

    // No name to be had: one message, nothing extracted, nothing sent.
    g_tempNames.clear();
    g_tempNext = 0;
    extractor_.extracted.clear();
    boxes_.shown.clear();
    OpenLine(0);
    ExpectOneMessage(TEXT_FILE_NOT_MADE, BOX_OK_WARNING);
    EXPECT_TRUE(extractor_.extracted.empty());
    EXPECT_TRUE(bed_.NotesOf(DEN_VIEWFILE).empty());
}

// --- OLE storages.

struct StorageCopy {
    uint32_t context;
    std::string hostText, filterText, path;
    int calls;
    bool barFullBefore;
};
StorageCopy g_copy;
uint32_t g_copyResult;
std::vector<std::pair<UINT, WPARAM>> g_percentSends;
LRESULT(WINAPI* g_realSend)(HWND, UINT, WPARAM, LPARAM);

LRESULT WINAPI RecordSend(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == PDM_SETPERCENT) g_percentSends.push_back({msg, wParam});
    return g_realSend(hwnd, msg, wParam, lParam);
}

uint32_t __cdecl RecordStorageCopy(uint32_t context, const char* hostText, const char* filterText,
                                   const char* path) {
    g_copy.calls++;
    g_copy.context = context;
    g_copy.hostText = hostText;
    g_copy.filterText = filterText;
    g_copy.path = path;
    g_copy.barFullBefore = g_percentSends.size() == 1 && g_percentSends[0].second == 100;
    return g_copyResult;
}

TEST_F(Extraction, OleStorageIsCopiedByTheViewerLibrary) {
    Load({Named("Doc.stg")});
    ArchiveDisplay* rec = bed_.rec();
    rec->host.fileType = FILETYPE_OLESTORAGE;
    rec->host.oleCopyContext = 0xC0FFEE;
    rec->host.linkedRecord = &rec->host;
    bed_.onHostService = [](HostBed&, uint32_t code, void* buffer) -> uint32_t {
        if (code == 6) strcpy((char*)buffer, "host text");
        return 0;
    };
    extractor_.storageNames[0] = "storage zero";
    ImportPatch copy(EngineModule(), "QTVVW.dll", "VWOLECopyStorageForArchive", (void*)RecordStorageCopy);
    ImportPatch send(EngineModule(), "user32.dll", "SendMessageA", (void*)RecordSend);
    ASSERT_TRUE(copy.ok() && send.ok());
    g_realSend = (decltype(g_realSend))send.original();

    struct {
        uint16_t mode;
        uint32_t copyResult;
    } table[] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << " copy " << row.copyResult);
        g_copy = {};
        g_copyResult = row.copyResult;
        g_percentSends.clear();
        boxes_.shown.clear();
        bed_.ClearNotes();
        // A file of the name exists: a save asks, and a failed copy leaves it as it was.
        WriteFileText(target_ + "Doc.stg", "before");
        boxes_.answers = {IDYES};
        if (row.mode == 0) {
            RequestSave(bed_, 2);
        } else {
            boxes_.answers.clear();
            OpenLine(0);
        }
        ASSERT_EQ(1, g_copy.calls);
        EXPECT_EQ(0xC0FFEEu, g_copy.context);
        EXPECT_EQ("host text", g_copy.hostText);
        EXPECT_EQ("storage zero", g_copy.filterText);
        EXPECT_EQ(rec->extractPath, g_copy.path);
        EXPECT_TRUE(g_copy.barFullBefore);
        EXPECT_TRUE(extractor_.extracted.empty());
        EXPECT_EQ("before", ReadFileText(target_ + "Doc.stg"));

        size_t asked = row.mode == 0 ? 1 : 0;
        if (row.mode == 0) {
            EXPECT_EQ(target_ + "Doc.stg", g_copy.path);
        }
        EXPECT_EQ(row.mode == 1 && row.copyResult ? 1u : 0u, bed_.NotesOf(DEN_VIEWFILE).size());
        if (row.copyResult) {
            EXPECT_EQ(asked, boxes_.shown.size());
        } else {
            ASSERT_EQ(asked + 1, boxes_.shown.size());
            if (row.mode == 0) {
                EXPECT_EQ(SaveReportText(1, {"Doc.stg: " + LibraryText(TEXT_NOT_EXTRACTABLE)}),
                          boxes_.shown.back().text);
                EXPECT_EQ(BOX_OK_WARNING, boxes_.shown.back().flags);
            } else {
                EXPECT_EQ(LibraryText(TEXT_NOT_EXTRACTABLE), boxes_.shown.back().text);
                EXPECT_EQ(BOX_OK_STOP, boxes_.shown.back().flags);
            }
            // The name reserved for opening is not left behind.
            if (row.mode == 1) {
                EXPECT_FALSE(FileExists(g_copy.path));
            }
        }
        if (row.mode == 1 && row.copyResult) DeleteFileA(g_copy.path.c_str());
    }
}

// --- A close from inside the command's nested message loops.

// The close arrives as the host sends it, through the display window; then the
// engine's part of the record is overwritten, as if the host had reused the
// memory, so that any later access by the command would show. The host's
// option writes up to the close are noted: none may come through the record
// after it.
int g_optionWritesAtClose;

void CloseAndPoison(HostBed& bed) {
    SendMessageA(bed.display(), DEM_CLOSEDISPLAY, 0, 0);
    memset((uint8_t*)bed.rec() + HOST_HEADER_SIZE, 0xCC, sizeof(ArchiveDisplay) - HOST_HEADER_SIZE);
    g_optionWritesAtClose = bed.setOptionCalls;
}

// A host window whose painting closes the view once armed: the close then
// arrives from inside the progress callback's own message loop.
HostBed* g_closeOnPaint;

LRESULT CALLBACK CloseOnPaintProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    if (HostBed* bed = g_closeOnPaint) {
        g_closeOnPaint = nullptr;
        CloseAndPoison(*bed);
    }
    return 0;
}

HWND MakeCloseOnPaintWindow() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = CloseOnPaintProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "CloseOnPaint";
        RegisterClassA(&wc);
        registered = true;
    }
    HWND hwnd = CreateWindowExA(0, "CloseOnPaint", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 120, 80, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    UpdateWindow(hwnd);
    return hwnd;
}

TEST_F(Extraction, CloseDuringACommandLeavesNothingBehind) {
    enum Where { IN_FILTER, IN_PROGRESS_LOOP, IN_QUESTION, IN_DIALOG, IN_ERROR_MESSAGE };
    struct {
        Where where;
        std::vector<std::string> left;
    } table[] = {
        {IN_FILTER, {"old.txt", "sub\\"}},
        {IN_PROGRESS_LOOP, {"old.txt", "sub\\"}},
        {IN_QUESTION, {"old.txt", "sub\\", "sub\\a.txt"}},
        {IN_DIALOG, {"old.txt"}},
        {IN_ERROR_MESSAGE, {"old.txt", "sub\\"}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.where);
        ScratchDir scratch;
        std::string target = scratch.path() + "out\\";
        CreateDirectoryA(target.c_str(), nullptr);
        WriteFileText(target + "old.txt", "old");
        HostBed bed;
        TestExtractor extractor(bed);
        MessageBoxes boxes;
        SaveDialog dialog(target + "x");
        bed.AddChunk({Named("a.txt", "sub"), Named("old.txt"), Named("c.txt")}, 0);
        bed.Open();
        SelectPositions(bed, {0, 1, 2});
        HWND painter = nullptr;

        switch (row.where) {
        case IN_FILTER:
            extractor.onStep = [&](int16_t, int step) {
                if (step == 2) CloseAndPoison(bed);
            };
            break;
        case IN_PROGRESS_LOOP:
            painter = MakeCloseOnPaintWindow();
            extractor.onStep = [&](int16_t, int step) {
                if (step != 2) return;
                g_closeOnPaint = &bed;
                InvalidateRect(painter, nullptr, FALSE);
                LetTheDialogRefresh();
            };
            break;
        case IN_QUESTION: boxes.onShow = [&] { CloseAndPoison(bed); }; break;
        case IN_DIALOG: dialog.onShow = [&] { CloseAndPoison(bed); }; break;
        case IN_ERROR_MESSAGE:
            extractor.failCodes[0] = 2;
            boxes.onShow = [&] { CloseAndPoison(bed); };
            break;
        }
        boxes.answers = {IDYES};
        g_optionWritesAtClose = -1;
        char before[MAX_PATH];
        GetCurrentDirectoryA(sizeof before, before);
        RequestSave(bed, 1);

        char after[MAX_PATH];
        GetCurrentDirectoryA(sizeof after, after);
        EXPECT_STREQ(before, after);
        EXPECT_EQ(row.left, ListFiles(target));
        EXPECT_EQ("old", ReadFileText(target + "old.txt"));
        EXPECT_LE(boxes.shown.size(), 1u);
        // The save request is not written back into the closed view's record.
        EXPECT_EQ(g_optionWritesAtClose, bed.setOptionCalls);
        if (row.where == IN_FILTER || row.where == IN_PROGRESS_LOOP) {
            EXPECT_EQ(std::vector<int16_t>{0}, extractor.extracted);
            // The filter is told to stop at the progress call during which
            // the close arrived, not one step later.
            EXPECT_EQ((std::vector<uint32_t>{0, 1}), extractor.answers);
        }
        if (painter) DestroyWindow(painter);
        g_closeOnPaint = nullptr;
    }
}

}  // namespace
