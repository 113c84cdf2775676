/*
 * Plays the host's side of the engine's interface so that tests can open a view, feed it entries
 * and see what comes back. Tests reach the engine by two ways, direct calls through HostBed::Send
 * and window messages through DisplayProc, and both end in the same DEProc with the same record.
 * The engine reaches the bed through callbacks stored in the record's header, which look up their
 * bed in a shared map, and through DEN_ messages to the parent window. Chunks and options go in
 * before Open, since Open sends the message that makes the engine start on them.
 */
#include "tests/wine/host_bed.h"

#include <stdlib.h>
#include <string.h>

#include "host/chunks/qtvch.h"
#include "host/formats/chunk_builder.h"

// The static local loads the library on the first call and keeps the handle for the life of the
// process, so every bed and every import patch works on the same module.
HMODULE EngineModule() {
    static HMODULE module = LoadLibraryA("VOVAV.dll");
    return module;
}

DEProcFn EngineProc() {
    static DEProcFn proc = (DEProcFn)(void*)GetProcAddress(EngineModule(), "DEProc");
    return proc;
}

std::vector<TestEntry> NamedEntries(std::initializer_list<const char*> names) {
    std::vector<TestEntry> out;
    for (const char* n : names) {
        TestEntry e;
        e.name = n;
        out.push_back(e);
    }
    return out;
}

// Turns each entry into one record and packs the records into a single chunk. The result is
// KIT_CHUNK_SIZE bytes long however few entries there are.
std::vector<uint8_t> BuildChunk(const std::vector<TestEntry>& entries, int16_t firstEntry) {
    ChunkBuilder chunk;
    ChunkReset(&chunk, firstEntry);
    for (const TestEntry& e : entries) {
        RecordBuilder r;
        RecordReset(&r);
        // An entry with hasName false gets no name field at all, which differs from an entry whose
        // name is empty: that one still gets the field.
        if (e.hasName) RecordAddText(&r, ARCF_NAME, e.name.c_str());
        if (e.date >= 0) RecordAddU16(&r, ARCF_DATE, (uint16_t)e.date);
        if (e.time >= 0) RecordAddU16(&r, ARCF_TIME, (uint16_t)e.time);
        // Sizes beyond 32 bits as the kit writes them: the whole size, then
        // the clamped one.
        if (e.size > 0xFFFFFFFFll) {
            // Least significant byte first: a size of 0x100000002 gives 02 00 00 00 01 00 00 00,
            // followed by the 32-bit field 0xFFFFFFFE. A size of exactly 0xFFFFFFFF takes the
            // other branch and is written unchanged.
            uint8_t wide[8];
            for (int i = 0; i < 8; i++) wide[i] = (uint8_t)((uint64_t)e.size >> (8 * i));
            RecordAddField(&r, ARCF_SIZE64, wide, sizeof wide);
            RecordAddU32(&r, ARCF_SIZE, 0xFFFFFFFEu);
        } else if (e.size >= 0) {
            RecordAddU32(&r, ARCF_SIZE, (uint32_t)e.size);
        }
        if (e.code >= 0) RecordAddU16(&r, ARCF_CODE, (uint16_t)e.code);
        if (!e.path.empty()) RecordAddText(&r, ARCF_PATH, e.path.c_str());
        if (!e.text.empty()) RecordAddText(&r, ARCF_TEXT, e.text.c_str());
        if (!e.flags.empty()) RecordAddText(&r, ARCF_FLAGS, e.flags.c_str());
        if (!e.raw.empty() && r.length + e.raw.size() <= sizeof r.bytes) {
            memcpy(r.bytes + r.length, e.raw.data(), e.raw.size());
            r.length += (uint32_t)e.raw.size();
        }
        // A record that can't be added ends the test process, so no test goes on with a chunk that
        // lacks some of its entries.
        if (!ChunkAddRecord(&chunk, &r)) abort();
    }
    ChunkFinish(&chunk);
    return std::vector<uint8_t>(chunk.bytes, chunk.bytes + KIT_CHUNK_SIZE);
}

// The block is zero-filled and the copies stop one byte short of the next field: am fills at most
// bytes 12 to 18 and pm at most 20 to 28, so bytes 19 and 29 stay zero and both texts are
// terminated. The order goes in low byte first.
std::vector<uint8_t> IntlBlock(char dateSep, char timeSep, const char* am, const char* pm, uint16_t order) {
    std::vector<uint8_t> b(32, 0);
    b[2] = (uint8_t)dateSep;
    b[3] = (uint8_t)timeSep;
    strncpy((char*)&b[12], am, 7);
    strncpy((char*)&b[20], pm, 9);
    b[30] = (uint8_t)order;
    b[31] = (uint8_t)(order >> 8);
    return b;
}

// --- Host callbacks.

static std::map<HostHeader*, HostBed*>& Beds() {
    // Callbacks receive only the header's address, so that address is the key. An entry lives from
    // the constructor to the destructor of its bed.
    static std::map<HostHeader*, HostBed*> beds;
    return beds;
}

HostBed* HostBed::FromRecord(HostHeader* header) {
    auto it = Beds().find(header);
    return it == Beds().end() ? nullptr : it->second;
}

static uint32_t __cdecl BedGetOption(HostHeader* h, uint32_t id, uint32_t, void* buffer) {
    HostBed* bed = HostBed::FromRecord(h);
    if (bed) {
        bed->getOptionIds.push_back(id);
        bed->CopyOption(id, buffer);
    }
    return 0;
}

static uint32_t __cdecl BedSetOption(HostHeader* h, uint32_t id, uint32_t, void* buffer) {
    HostBed* bed = HostBed::FromRecord(h);
    if (!bed) return 0;
    bed->setOptionCalls++;
    bed->setOptionIds.push_back(id);
    // Reads four bytes from the buffer whatever the option is, and replaces the stored value,
    // including a longer one set by SetOptionBytes.
    bed->SetOption(id, *(uint32_t*)buffer);
    return 0;
}

static uint32_t __cdecl BedReadAhead(HostHeader* h) {
    HostBed* bed = HostBed::FromRecord(h);
    if (!bed) return 0;
    bed->readAheadCalls++;
    if (bed->onReadAhead) bed->onReadAhead(*bed);
    return 0;
}

static uint32_t __cdecl BedHostService(HostHeader* h, uint32_t code, void* buffer) {
    HostBed* bed = HostBed::FromRecord(h);
    if (!bed) return 0;
    bed->serviceCodes.push_back(code);
    // With no hook installed the answer is 0; the code is recorded either way.
    return bed->onHostService ? bed->onHostService(*bed, code, buffer) : 0;
}

static uint32_t __cdecl BedUseObject(HostHeader* h, uint32_t object) {
    HostBed* bed = HostBed::FromRecord(h);
    if (!bed) return 0;
    bed->usedObjects.push_back(object);
    if (bed->onUseObject) bed->onUseObject(*bed, object);
    return 0;
}

static uint32_t __cdecl BedReleaseObject(HostHeader* h, uint32_t object) {
    HostBed* bed = HostBed::FromRecord(h);
    if (!bed) return 0;
    bed->releasedObjects.push_back(object);
    if (bed->onReleaseObject) bed->onReleaseObject(*bed, object);
    return 0;
}

// --- Windows.

static const char* kParentClass = "HostBedParent";
static const char* kDisplayClass = "HostBedDisplay";
static ArchiveDisplay* g_creatingRecord;

// Both classes start with DefWindowProcA; the constructor puts the bed's own procedures on each
// window once it exists. The flag keeps later beds from registering the names again.
static void RegisterClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASSA wc = {};
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = kParentClass;
    RegisterClassA(&wc);
    wc.lpszClassName = kDisplayClass;
    RegisterClassA(&wc);
}

// Notifications in the DEN_SELECTION to DEN_HSCROLLENABLE range are recorded and answered with 0.
// DEN_SAVEREPORT is handled apart because its answer is chosen by the test and its failure text
// must be copied out of the sender's memory; a null text is stored as an empty string.
LRESULT CALLBACK HostBed::ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HostBed* bed = (HostBed*)GetWindowLongPtrA(hwnd, GWLP_USERDATA);
    if (bed && msg >= DEN_SELECTION && msg <= DEN_HSCROLLENABLE) {
        bed->notes.push_back({msg, wParam, lParam});
        return 0;
    }
    if (bed && msg == DEN_SAVEREPORT) {
        bed->notes.push_back({msg, wParam, lParam});
        const SaveReport* r = (const SaveReport*)lParam;
        bed->saveReports.push_back({*r, r->failures ? r->failures : ""});
        return bed->saveReportAnswer;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

long g_bedCompareMessages;

LRESULT CALLBACK HostBed::DisplayProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMPAREITEM) g_bedCompareMessages++;
    ArchiveDisplay* rec = (ArchiveDisplay*)GetWindowLongPtrA(hwnd, GWLP_USERDATA);
    if (!rec) rec = g_creatingRecord;
    if (msg == WM_NCCREATE) SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)rec);
    return EngineProc()(msg, wParam, lParam, rec);
}

HostBed::HostBed(int width, int height) {
    RegisterClasses();
    rec_ = (ArchiveDisplay*)calloc(1, RECORD_SIZE);
    Beds()[&rec_->host] = this;

    filter_ = CHKitCreateDocument();
    CHKitAddSection(filter_, 0, KIT_SECTION_ARCHIVE);

    HostHeader& h = rec_->host;
    h.filterHandle = filter_;
    h.sectionNumber = 0;
    h.getOption = BedGetOption;
    h.setOption = BedSetOption;
    h.readAhead = BedReadAhead;
    h.hostService = BedHostService;
    h.hostUseObject = BedUseObject;
    h.hostReleaseObject = BedReleaseObject;

    // The extra 40 pixels leave room for the 20-pixel scroll bars beside and below the display:
    // for 800 by 400 the client area is 840 by 440, with the bars at x 800 and y 400.
    // AdjustWindowRect then adds the frame around it.
    RECT r = {0, 0, width + 40, height + 40};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    parent_ = CreateWindowExA(0, kParentClass, "host bed", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                              r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr),
                              nullptr);
    SetWindowLongPtrA(parent_, GWLP_USERDATA, (LONG_PTR)this);
    SetWindowLongPtrA(parent_, GWLP_WNDPROC, (LONG_PTR)ParentProc);

    g_creatingRecord = rec_;
    display_ = CreateWindowExA(0, kDisplayClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height,
                               parent_, nullptr, GetModuleHandleA(nullptr), nullptr);
    // The record is attached before the procedure is switched, so DisplayProc finds it from its
    // first message on. The messages sent during creation have gone to DefWindowProcA.
    SetWindowLongPtrA(display_, GWLP_USERDATA, (LONG_PTR)rec_);
    SetWindowLongPtrA(display_, GWLP_WNDPROC, (LONG_PTR)DisplayProc);
    g_creatingRecord = nullptr;

    horzScroll_ = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, height, width, 20,
                                  parent_, nullptr, GetModuleHandleA(nullptr), nullptr);
    vertScroll_ = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, width, 0, 20, height,
                                  parent_, nullptr, GetModuleHandleA(nullptr), nullptr);
    h.displayWindow = display_;
    h.horzScrollWindow = horzScroll_;
    h.vertScrollWindow = vertScroll_;
    ShowWindow(parent_, SW_SHOWNOACTIVATE);

    SetOption(OPT_ARCSORT, SORT_INTERNAL);
    std::vector<uint8_t> intl = IntlBlock('/', ':', "AM", "PM", 0);
    SetOptionBytes(OPT_INTL, intl.data(), intl.size());
}

// The order matters: the view is closed while its windows and callbacks still exist, and
// destroying the parent takes the child windows with it. Their last messages still pass the record
// to the engine, so the record is freed at the very end, after its address has left the map.
HostBed::~HostBed() {
    if (open_) Close();
    DestroyWindow(parent_);
    Pump();
    CHKitDestroyDocument(filter_);
    Beds().erase(&rec_->host);
    free(rec_);
}

// Calls the engine directly, without DisplayProc, so a WM_COMPAREITEM sent this way isn't counted
// in g_bedCompareMessages.
LRESULT HostBed::Send(UINT msg, WPARAM wParam, LPARAM lParam) { return EngineProc()(msg, wParam, lParam, rec_); }

int32_t HostBed::AddChunk(const std::vector<TestEntry>& entries, int16_t firstEntry, uint8_t rowFlags) {
    std::vector<uint8_t> bytes = BuildChunk(entries, firstEntry);
    // The last number is inclusive: three entries from 5 on give 5 to 7.
    return AddRawChunk(bytes, firstEntry, (int16_t)(firstEntry + (int)entries.size() - 1), rowFlags);
}

int32_t HostBed::AddRawChunk(const std::vector<uint8_t>& bytes, int16_t first, int16_t last, uint8_t rowFlags) {
    std::vector<uint8_t> chunk(bytes);
    // Shorter input is padded with zeros and longer input is cut, so the kit is handed 4096 bytes
    // in either case.
    chunk.resize(4096, 0);
    return CHKitAppendChunk(filter_, 0, chunk.data(), first, last, rowFlags);
}

void HostBed::SetRowFlags(uint32_t chunk, uint8_t flags) { CHKitSetRowFlags(filter_, 0, chunk, flags); }
void HostBed::SetSectionFlags(uint16_t flags) { CHKitSetSectionFlags(filter_, 0, flags); }
void HostBed::SetSectionType(uint16_t type) { CHKitPatchSectionInfo(filter_, 0, 0, &type, 2); }

void HostBed::SetOption(uint32_t id, uint32_t value) {
    std::vector<uint8_t> b(4);
    memcpy(b.data(), &value, 4);
    options_[id] = b;
}

void HostBed::SetOptionBytes(uint32_t id, const void* bytes, size_t length) {
    if (!bytes) return;
    options_[id] = std::vector<uint8_t>((const uint8_t*)bytes, (const uint8_t*)bytes + length);
}

void HostBed::CopyOption(uint32_t id, void* buffer) const {
    auto it = options_.find(id);
    if (it == options_.end()) {
        memset(buffer, 0, 4);
        return;
    }
    // Copies the whole stored value, whatever its length, so the caller's buffer must have room
    // for it: 32 bytes for a block from IntlBlock.
    memcpy(buffer, it->second.data(), it->second.size());
}

// Gives the first four stored bytes as a number, and 0 for an option that is missing or shorter
// than that. A test can't tell a stored 0 from an unset option here.
uint32_t HostBed::Option(uint32_t id) const {
    auto it = options_.find(id);
    if (it == options_.end() || it->second.size() < 4) return 0;
    uint32_t v;
    memcpy(&v, it->second.data(), 4);
    return v;
}

std::vector<Notification> HostBed::NotesOf(UINT msg) const {
    std::vector<Notification> out;
    for (const Notification& n : notes)
        if (n.msg == msg) out.push_back(n);
    return out;
}

void HostBed::Open(uint32_t sortOrder) {
    // Stored before the message goes out, so the engine gets this order if it asks while opening.
    // It replaces the default from the constructor.
    SetOption(OPT_ARCSORT, sortOrder);
    Send(DEM_OPENDISPLAY);
    open_ = true;
}

void HostBed::Close() {
    Send(DEM_CLOSEDISPLAY);
    // Clearing the flag keeps the destructor from closing the view a second time.
    open_ = false;
}

// An error count of -1 from the list box skips the loop and gives an empty result, just as an
// empty list does.
std::vector<int32_t> HostBed::ListedEntries() {
    std::vector<int32_t> out;
    int n = (int)SendMessageA(listBox(), LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) out.push_back((int32_t)SendMessageA(listBox(), LB_GETITEMDATA, i, 0));
    return out;
}

// Returns as soon as the queue is empty instead of waiting for more. The null window handle takes
// in messages for all windows of the calling thread, not just this bed's.
void HostBed::Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

std::string AnsiText(const wchar_t* text, int length) {
    // The best-fit flag is refused for UTF-8, which needs none.
    const DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    // The first call only measures. With length -1 the count includes the terminator: "z.txt"
    // gives 6, and the last byte is dropped below. A failed conversion or a length of 0 gives an
    // empty string.
    int n = WideCharToMultiByte(CP_ACP, flags, text, length, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string out((size_t)n, '\0');
    WideCharToMultiByte(CP_ACP, flags, text, length, &out[0], n, nullptr, nullptr);
    if (length < 0) out.pop_back();  // the terminator
    return out;
}
