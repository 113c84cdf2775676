// A test bed that drives the engine the way a host does: a parent window that
// records the engine's notifications, a display window whose procedure routes
// every message through DEProc, the two host scroll windows, a zero-filled record
// with its HostHeader and callbacks backed by an option store, and a document
// section in the kit's chunk library.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "base/display_record.h"
#include "vovav/protocol.h"

typedef LRESULT(__stdcall* DEProcFn)(UINT, WPARAM, LPARAM, ArchiveDisplay*);

// The loaded engine, shared by all tests of the process.
HMODULE EngineModule();
DEProcFn EngineProc();

struct Notification {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// One entry as a test describes it; fields left unset are not written.
struct TestEntry {
    std::string name;
    bool hasName = true;
    int date = -1;         // u16 when >= 0
    int time = -1;         // u16 when >= 0
    int64_t size = -1;     // u32 when >= 0; above 0xFFFFFFFF the whole size and the clamped one
    int code = -1;         // u16 when >= 0
    std::string path;      // written when non-empty
    std::string text;      // written when non-empty
    std::string flags;     // written when non-empty
    std::vector<uint8_t> raw;  // extra bytes appended to the record as they are
};

// Entries that have only a name, one for each of names.
std::vector<TestEntry> NamedEntries(std::initializer_list<const char*> names);

// A chunk's record layout from entries, numbered from firstEntry.
std::vector<uint8_t> BuildChunk(const std::vector<TestEntry>& entries, int16_t firstEntry);

class HostBed {
public:
    // width/height: the display window's client size.
    explicit HostBed(int width = 800, int height = 400);
    ~HostBed();

    ArchiveDisplay* rec() { return rec_; }
    HWND parent() const { return parent_; }
    HWND display() const { return display_; }
    HWND horzScroll() const { return horzScroll_; }
    HWND vertScroll() const { return vertScroll_; }
    HWND listBox() const { return rec_->listBox; }
    uint32_t filter() const { return filter_; }
    uint16_t section() const { return 0; }

    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    // Section content.
    int32_t AddChunk(const std::vector<TestEntry>& entries, int16_t firstEntry, uint8_t rowFlags = 8);
    int32_t AddRawChunk(const std::vector<uint8_t>& bytes, int16_t first, int16_t last, uint8_t rowFlags = 8);
    void SetRowFlags(uint32_t chunk, uint8_t flags);
    void SetSectionFlags(uint16_t flags);
    void SetSectionType(uint16_t type);

    // Options read and written through the record's callbacks.
    void SetOption(uint32_t id, uint32_t value);
    void SetOptionBytes(uint32_t id, const void* bytes, size_t length);
    uint32_t Option(uint32_t id) const;
    // Writes the stored bytes of an option (4 zero bytes when it has none).
    void CopyOption(uint32_t id, void* buffer) const;
    std::vector<uint32_t> getOptionIds;
    int setOptionCalls = 0;
    std::vector<uint32_t> setOptionIds;

    // Called by the readAhead callback (after counting); may add chunks and
    // send DEM_NEWDATA.
    std::function<void(HostBed&)> onReadAhead;
    int readAheadCalls = 0;

    // hostService, hostUseObject and hostReleaseObject: every call in order
    // (service code or object), and hooks that answer or act on them.
    std::vector<uint32_t> serviceCodes;
    std::vector<uint32_t> usedObjects;
    std::vector<uint32_t> releasedObjects;
    std::function<uint32_t(HostBed&, uint32_t code, void* buffer)> onHostService;
    std::function<void(HostBed&, uint32_t object)> onUseObject;
    std::function<void(HostBed&, uint32_t object)> onReleaseObject;

    // DEN_SAVEREPORT: each report as sent, its failure lines copied, and the
    // answer given (0: the engine tells the user itself).
    struct Report {
        SaveReport report;
        std::string failures;
    };
    std::vector<Report> saveReports;
    LRESULT saveReportAnswer = 0;

    // DEN_ notifications received by the parent window, in order.
    std::vector<Notification> notes;
    std::vector<Notification> NotesOf(UINT msg) const;
    void ClearNotes() { notes.clear(); }

    // Opens the view (DEM_OPENDISPLAY) with the default options set first:
    // sort order, and US-style international settings.
    void Open(uint32_t sortOrder = SORT_INTERNAL);
    void Close();

    // Item data of every list line, in list order.
    std::vector<int32_t> ListedEntries();

    // Runs the window messages waiting in the queue.
    void Pump();

    static HostBed* FromRecord(HostHeader* header);

private:
    static LRESULT CALLBACK ParentProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK DisplayProc(HWND, UINT, WPARAM, LPARAM);

    ArchiveDisplay* rec_ = nullptr;
    HWND parent_ = nullptr, display_ = nullptr, horzScroll_ = nullptr, vertScroll_ = nullptr;
    uint32_t filter_ = 0;
    bool open_ = false;
    std::map<uint32_t, std::vector<uint8_t>> options_;
};

// WM_COMPAREITEM messages that reached the display windows of all beds.
extern long g_bedCompareMessages;

// The international settings block: separators '/' and ':', AM/PM texts, date order.
std::vector<uint8_t> IntlBlock(char dateSep, char timeSep, const char* am, const char* pm, uint16_t order);

// A UTF-16 text in the ANSI code page as the system converts it, without
// best-fit look-alikes; length -1 converts up to the terminator.
std::string AnsiText(const wchar_t* text, int length = -1);
