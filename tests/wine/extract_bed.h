// Helpers for the extraction and save tests: a test producer's extractor for a
// HostBed's document, recorders that answer the engine's message boxes and save
// dialog and report the volume's file system, and scratch directories.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <stdint.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/chunks/qtvch.h"
#include "tests/wine/host_bed.h"
#include "tests/wine/iat_patch.h"

// The extractor that the kit's CHDoFilterSpecial calls for the bed's document.
// It writes an entry's bytes in `steps` pieces, asking the progress callback after
// each piece and stopping when it answers 1; an entry listed in failCodes gets
// half of its bytes written and then that result code.
class TestExtractor {
public:
    explicit TestExtractor(HostBed& bed);
    ~TestExtractor();

    static std::string DefaultData(int16_t entry) { return "data of entry " + std::to_string(entry); }
    std::string DataOf(int16_t entry) const;

    std::map<int16_t, std::string> data;       // entry -> bytes (DefaultData otherwise)
    std::map<int16_t, uint16_t> failCodes;     // entry -> result code after half the data
    std::map<int16_t, std::string> storageNames;
    int steps = 4;
    // Called after each piece is written, before the progress callback is asked.
    std::function<void(int16_t entry, int step)> onStep;

    std::vector<int16_t> extracted;            // entries asked for, in order
    std::vector<uint32_t> answers;             // what the progress callback answered
    std::vector<int16_t> storageAsked;

private:
    static uint16_t __cdecl Extract(void* context, int16_t entry, void* file, CHKitProgressFn progress,
                                    void* record);
    static void __cdecl StorageName(void* context, int16_t entry, char* out);
    uint32_t filter_;
};

// One message box the engine asked for.
struct ShownMessage {
    HWND owner;
    std::string text;
    std::string caption;
    UINT flags;
};

// Answers the engine's message boxes and its overwrite question (a dialog of
// its own, recorded with the style BOX_YES_NO_CANCEL and answered with a
// button's id): the next of `answers`, else IDOK. These recorders nest: an
// inner one answers until it is gone, then the outer again.
class MessageBoxes {
public:
    MessageBoxes();
    ~MessageBoxes();
    bool ok() const { return patch_.ok() && dialogPatch_.ok(); }
    std::vector<ShownMessage> shown;
    std::vector<int> answers;
    std::function<void()> onShow;

private:
    static int WINAPI Answer(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);
    static INT_PTR WINAPI AnswerDialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
    int Next(HWND owner, const char* text, const char* caption, UINT flags);
    MessageBoxes* outer_;
    ImportPatch patch_;
    ImportPatch dialogPatch_;
};

// The engine's overwrite question as the recorder keeps it, and its answers
// for all files.
enum : int { ANSWER_YES_TO_ALL = 12, ANSWER_NO_TO_ALL = 13 };
const char* const kOverwriteDialogName = "KXA_OVERWRITEDLG";

// The text of a string number from the string library, with appended text.
std::string LibraryText(uint32_t number, const std::string& appended = "");
// The one message at the end of a save of `entries` entries that did not save
// those of `lines` ("directory\\name: reason" each); it has BOX_OK_WARNING.
std::string SaveReportText(uint32_t entries, const std::vector<std::string>& lines);

// Reports the given file-system name for every volume (none: the call fails).
class VolumeFileSystem {
public:
    explicit VolumeFileSystem(const char* name);
    ~VolumeFileSystem();
    bool ok() const { return patch_.ok(); }
    int calls = 0;
    bool nullRoot = true;   // whether every call asked for the current directory's volume

private:
    static BOOL WINAPI Report(LPCSTR root, LPSTR volume, DWORD volumeSize, LPDWORD serial, LPDWORD maxComponent,
                              LPDWORD flags, LPSTR fileSystem, DWORD fileSystemSize);
    std::string name_;
    bool fails_;
    VolumeFileSystem* outer_;
    ImportPatch patch_;
};

// Answers the system's folder picker with the folder of `chosen` (the text up
// to its last backslash; a file name behind it is left out), handed back as
// the system does, through an item list; with result 0 the picker is
// cancelled. onShow runs inside the call.
class SaveDialog {
public:
    explicit SaveDialog(const std::string& chosen, int result = 1);
    ~SaveDialog();
    bool ok() const { return patch_.ok(); }
    std::string chosen;
    int result;
    std::function<void()> onShow;
    int calls = 0;
    HWND seenOwner = nullptr;
    UINT seenFlags = 0;
    bool seenCallback = false;
    std::string seenTitle, seenStart;  // the folder the picker is told to start in

private:
    static LPITEMIDLIST WINAPI Answer(LPBROWSEINFOA info);
    SaveDialog* outer_;
    ImportPatch patch_;
};

// A directory of its own under the temporary directory, removed with its content.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string& path() const { return path_; }   // ends in a backslash
private:
    std::string path_;
};

bool FileExists(const std::string& path);
bool DirExists(const std::string& path);
std::string ReadFileText(const std::string& path);
void WriteFileText(const std::string& path, const std::string& text);

// Holds a document of the kit (an archive, an OLE file) and destroys it after the
// views on it are gone (declare it before the HostBed).
struct ArchiveDocument {
    uint32_t filter = 0;
    ~ArchiveDocument() {
        if (filter) CHKitDestroyDocument(filter);
    }
    CHKitFilterStatus Status() const {
        CHKitFilterStatus s;
        CHKitGetStatus(filter, &s);
        return s;
    }
    // Runs the filter to its end as a host does in idle time; answers the chunks made.
    uint32_t ProduceAll() {
        uint32_t made = 0;
        for (int step = 0; step < 100000 && !Status().complete; step++) made += CHKitProduce(filter, 1);
        return made;
    }
};

// The Unix path of a Windows path, by Wine's own conversion; empty when there is none.
std::string UnixPath(const std::string& windowsPath);
// Runs a bash script with the system's tools in dir (a Windows path ending in a
// backslash); true when it exits with 0. Its output goes to dir's script.log.
bool RunUnixScript(const std::string& dir, const std::string& script);
// Every file under dir, as paths relative to it, sorted.
std::vector<std::string> ListFiles(const std::string& dir);
void RemoveTree(const std::string& dir);

// Selects exactly the given list positions.
void SelectPositions(HostBed& bed, const std::vector<int>& positions);
// Asks for a save command as the host does (OPT_ARCACTION 1 selection, 2 all).
void RequestSave(HostBed& bed, uint32_t action);
// Called from inside a running command: lets the time of the progress
// dialog's next refresh come, so that the next progress report handles what
// is queued (a click on Cancel, a paint, a key for another window).
void LetTheDialogRefresh();

// An entry with a name and a directory inside the archive.
TestEntry Named(const std::string& name, const std::string& path = "");

// The suite fixture of the extraction and save-command tests: a view whose save
// dialog answers with the target directory (made here), the test extractor,
// answered message boxes, and a volume with NTFS rules.
class ExtractBed : public testing::Test {
protected:
    ExtractBed();
    // Lists the entries (numbered from 0) and opens the view.
    void Load(const std::vector<TestEntry>& entries, uint32_t sort = SORT_INTERNAL);

    ScratchDir scratch_;
    std::string target_;   // ends in a backslash
    HostBed bed_;
    TestExtractor extractor_;
    MessageBoxes boxes_;
    VolumeFileSystem volume_;
    SaveDialog dialog_;
};
