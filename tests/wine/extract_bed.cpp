#include "tests/wine/extract_bed.h"

#include <shlobj.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "host/chunks/qtvch.h"
#include "extract/progress_pace.h"
#include "host/strings/qtvlo.h"
#include "tests/support/library_numbers.h"

// --- The test producer's extractor.

TestExtractor::TestExtractor(HostBed& bed) : filter_(bed.filter()) {
    // The kit is handed this object's address as context, so the object must stay where it is
    // while registered.
    CHKitSetExtractor(filter_, Extract, StorageName, this);
}

// filter_ is used once more here, so the bed it came from has to outlive this object.
TestExtractor::~TestExtractor() { CHKitSetExtractor(filter_, nullptr, nullptr, nullptr); }

// An entry set to an empty string in data yields empty data; the default stands in just for
// entries with no record at all.
std::string TestExtractor::DataOf(int16_t entry) const {
    auto it = data.find(entry);
    return it == data.end() ? DefaultData(entry) : it->second;
}

// Writes the data in equal steps and reports progress after each. Ten bytes in 3 steps end at 3, 6
// and 10, with progress 33, 66 and 100. A failed write answers 7; being stopped answers 0, the
// same as success, so the caller has to remember its own stop request.
uint16_t __cdecl TestExtractor::Extract(void* context, int16_t entry, void* file, CHKitProgressFn progress,
                                        void* record) {
    TestExtractor* self = (TestExtractor*)context;
    self->extracted.push_back(entry);
    std::string bytes = self->DataOf(entry);
    auto failing = self->failCodes.find(entry);
    // With fewer than one step the loop would not run, and neither data nor progress would appear.
    int steps = self->steps < 1 ? 1 : self->steps;
    size_t done = 0;
    for (int step = 1; step <= steps; step++) {
        // Computed from the full size each time, so rounding loses nothing and the last step ends
        // exactly at the size. With more steps than bytes some steps write nothing but still
        // report progress.
        size_t until = bytes.size() * step / steps;
        DWORD written = 0;
        if (until > done && !WriteFile((HANDLE)file, bytes.data() + done, (DWORD)(until - done), &written, nullptr))
            return 7;
        done = until;
        // Runs between the write and the progress call, so a test can change something that this
        // very progress call will meet.
        if (self->onStep) self->onStep(entry, step);
        uint32_t answer = progress(record, (uint32_t)(100 * step / steps));
        self->answers.push_back(answer);
        if (answer == 1) return 0;  // stopped: the engine must not take this as success
        // Fails at the first step that reaches half: step 2 of 3, or the only step of 1. What was
        // written so far stays in the file, and a stop in the same step wins.
        if (failing != self->failCodes.end() && step * 2 >= steps) return failing->second;
    }
    return 0;
}

void __cdecl TestExtractor::StorageName(void* context, int16_t entry, char* out) {
    TestExtractor* self = (TestExtractor*)context;
    self->storageAsked.push_back(entry);
    auto it = self->storageNames.find(entry);
    std::string name = it == self->storageNames.end() ? "storage " + std::to_string(entry) : it->second;
    // strncpy fills all 255 bytes, padding short names with zeros, so out needs room for 256
    // whatever the name's length.
    strncpy(out, name.c_str(), 255);
    out[255] = 0;
}

// --- Message boxes.

static MessageBoxes* g_boxes;

MessageBoxes::MessageBoxes()
    : outer_(g_boxes), patch_(EngineModule(), "user32.dll", "MessageBoxA", (void*)Answer),
      dialogPatch_(EngineModule(), "user32.dll", "DialogBoxParamA", (void*)AnswerDialog) {
    g_boxes = this;
}
// Destroying an outer object before an inner one would leave g_boxes pointing at the dead outer
// one once the inner is gone.
MessageBoxes::~MessageBoxes() { g_boxes = outer_; }

// The box is recorded before onShow runs, and the answers are looked at after it, so the hook can
// inspect the box and still queue its answer. Answers are used up from the front; with none left
// it is IDOK.
int MessageBoxes::Next(HWND owner, const char* text, const char* caption, UINT flags) {
    shown.push_back({owner, text ? text : "", caption ? caption : "", flags});
    if (onShow) onShow();
    if (answers.empty()) return IDOK;
    int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

int WINAPI MessageBoxes::Answer(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
    MessageBoxes* self = g_boxes;
    return self ? self->Next(owner, text, caption, flags) : IDOK;
}

INT_PTR WINAPI MessageBoxes::AnswerDialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    MessageBoxes* self = g_boxes;
    // A name may be a resource number in a pointer's place, which strcmp must not read. Dialogs
    // other than the overwrite question run for real.
    bool question = !IS_INTRESOURCE(name) && strcmp(name, kOverwriteDialogName) == 0;
    if (!self || !question) return DialogBoxParamA(instance, name, owner, proc, param);
    // The dialog's parameter is taken as the question's text, so tests find it in shown like an
    // ordinary message box.
    return self->Next(owner, (const char*)param, "", BOX_YES_NO_CANCEL);
}

std::string LibraryText(uint32_t number, const std::string& appended) {
    char text[512] = "";
    // The buffer starts empty, so if nothing is written to it the result is just the appended
    // part.
    LOGetString(number, text, number == TEXT_CAPTION ? 40 : 79, 0);
    return text + appended;
}

// The first number is the count of lines, so each unsaved entry needs exactly one line: two lines
// and 5 entries begin "2 of 5 entries".
std::string SaveReportText(uint32_t entries, const std::vector<std::string>& lines) {
    std::string text = std::to_string(lines.size()) + " of " + std::to_string(entries) + " entries were not saved:";
    for (const std::string& line : lines) text += "\n" + line;
    return text;
}

// --- Volume information.

static VolumeFileSystem* g_volume;

// A null name makes every query fail, which is different from an empty name.
VolumeFileSystem::VolumeFileSystem(const char* name)
    : name_(name ? name : ""), fails_(name == nullptr), outer_(g_volume),
      patch_(EngineModule(), "kernel32.dll", "GetVolumeInformationA", (void*)Report) {
    g_volume = this;
}

VolumeFileSystem::~VolumeFileSystem() { g_volume = outer_; }

BOOL WINAPI VolumeFileSystem::Report(LPCSTR root, LPSTR, DWORD, LPDWORD, LPDWORD, LPDWORD, LPSTR fileSystem,
                                     DWORD fileSystemSize) {
    VolumeFileSystem* self = g_volume;
    if (!self) return FALSE;
    self->calls++;
    if (root) self->nullRoot = false;
    // The terminating zero needs room too: "NTFS" fits in 5 bytes but not in 4. The other outputs
    // of the call are left untouched.
    if (self->fails_ || !fileSystem || fileSystemSize <= self->name_.size()) return FALSE;
    strcpy(fileSystem, self->name_.c_str());
    return TRUE;
}

// --- The save dialog.

static SaveDialog* g_dialog;

SaveDialog::SaveDialog(const std::string& chosen_, int result_)
    : chosen(chosen_), result(result_), outer_(g_dialog),
      patch_(EngineModule(), "shell32.dll", "SHBrowseForFolderA", (void*)Answer) {
    g_dialog = this;
}

SaveDialog::~SaveDialog() { g_dialog = outer_; }

LPITEMIDLIST WINAPI SaveDialog::Answer(LPBROWSEINFOA info) {
    SaveDialog* self = g_dialog;
    if (!self) return nullptr;
    self->calls++;
    self->seenOwner = info->hwndOwner;
    self->seenFlags = info->ulFlags;
    self->seenCallback = info->lpfn != nullptr;
    self->seenTitle = info->lpszTitle ? info->lpszTitle : "";
    self->seenStart = info->lParam ? (const char*)info->lParam : "";
    // chosen and result are read after this hook, so it can still change the answer.
    if (self->onShow) self->onShow();
    if (!self->result) return nullptr;
    // Keeps the folder part of chosen: "C:\out\x" gives "C:\out". A root such as "C:\" is 3 long
    // and keeps its backslash, because "C:" alone means the drive's current directory.
    std::string folder = self->chosen.substr(0, self->chosen.find_last_of('\\') + 1);
    if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    // The list is newly allocated, and freeing it falls to the caller, as with the real dialog.
    return ILCreateFromPathA(folder.c_str());
}

// --- Files.

ScratchDir::ScratchDir() {
    static int counter = 0;
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    path_ = std::string(temp) + "vovav_extract_" + std::to_string(GetCurrentProcessId()) + "_" +
            std::to_string(++counter) + "\\";
    // Process numbers are reused, so a run that ended early may have left a directory of this
    // name.
    RemoveTree(path_);
    CreateDirectoryA(path_.c_str(), nullptr);
}

ScratchDir::~ScratchDir() { RemoveTree(path_); }

bool FileExists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirExists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Answers "<missing>" when the file cannot be opened, which keeps that apart from an empty file. A
// file still open for writing elsewhere also reads as missing, since writing is not shared here.
std::string ReadFileText(const std::string& path) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return "<missing>";
    std::string out;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got) out.append(buffer, got);
    CloseHandle(f);
    return out;
}

void WriteFileText(const std::string& path, const std::string& text) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(f, text.data(), (DWORD)text.size(), &written, nullptr);
    CloseHandle(f);
}

// dir must end in a backslash, as names are appended directly. Directories are listed too, with a
// trailing backslash, before their contents.
static void CollectFiles(const std::string& dir, const std::string& prefix, std::vector<std::string>* out) {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((dir + "*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out->push_back(prefix + name + "\\");
            CollectFiles(dir + name + "\\", prefix + name + "\\", out);
        } else {
            out->push_back(prefix + name);
        }
    } while (FindNextFileA(h, &found));
    FindClose(h);
}

std::vector<std::string> ListFiles(const std::string& dir) {
    std::vector<std::string> out;
    CollectFiles(dir, "", &out);
    // The search returns names in the file system's order; sorting lets tests compare whole lists.
    std::sort(out.begin(), out.end());
    return out;
}

// Through the Unicode calls, so that names this program's code page cannot
// hold (written by the viewer or a Unix tool) are removed too.
static void RemoveTreeWide(const std::wstring& dir) {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((dir + L"*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring path = dir + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTreeWide(path + L"\\");
            else DeleteFileW(path.c_str());
        } while (FindNextFileW(h, &found));
        FindClose(h);
    }
    // Works only on an empty directory, hence the contents go first and the search handle is
    // closed before this.
    RemoveDirectoryW(dir.c_str());
}

void RemoveTree(const std::string& dir) {
    wchar_t wide[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, dir.c_str(), -1, wide, MAX_PATH)) RemoveTreeWide(wide);
}

void SelectPositions(HostBed& bed, const std::vector<int>& positions) {
    // Position -1 addresses every line, so this clears the old selection. The positions are lines
    // of the list, not entry numbers.
    SendMessageA(bed.listBox(), LB_SETSEL, FALSE, -1);
    for (int p : positions) SendMessageA(bed.listBox(), LB_SETSEL, TRUE, p);
}

void RequestSave(HostBed& bed, uint32_t action) {
    // The message carries just the option's identifier, so the value has to be in place before it
    // is sent.
    bed.SetOption(OPT_ARCACTION, action);
    bed.Send(DEM_OPTIONCHANGED, 0, OPT_ARCACTION);
}

// Sleeps slightly past the refresh interval, so that the next progress report falls outside it.
void LetTheDialogRefresh() { Sleep(PROGRESS_REFRESH_MS + 2); }

// The Unix path of a Windows path, by Wine's own conversion; empty when there is none.
std::string UnixPath(const std::string& windowsPath) {
    typedef char*(__cdecl * ToUnix)(const wchar_t*);
    // The function exists under Wine only; elsewhere the lookup gives null and the path comes back
    // empty.
    ToUnix toUnix = (ToUnix)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
    wchar_t wide[MAX_PATH];
    if (!toUnix || !MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH)) return std::string();
    char* unix = toUnix(wide);
    if (!unix) return std::string();
    std::string out = unix;
    // Wine allocates the result on the process heap and leaves freeing it to the caller.
    HeapFree(GetProcessHeap(), 0, unix);
    return out;
}

// Runs a bash script with the system's tools in dir (a Windows path ending in
// a backslash); true when it exits with 0. Wine starts Unix programs but gives
// no handle to wait on, so the script writes its exit status into a file last,
// and that file is waited for.
bool RunUnixScript(const std::string& dir, const std::string& script) {
    std::string unixDir = UnixPath(dir);
    if (unixDir.empty()) return false;
    DeleteFileA((dir + "status").c_str());  // left by an earlier script in dir
    // The subshell with set -e ends at the first failing command, and its status is what echo
    // records. Renaming status.part afterwards means the waiting loop never finds a half-written
    // status file.
    WriteFileText(dir + "script.sh", "export LC_ALL=C.UTF-8\ncd '" + unixDir + "'\n(set -e\n" + script +
                                         "\n) > script.log 2>&1\necho $? > status.part\nmv status.part status\n");
    std::string command = "/bin/bash \"" + unixDir + "/script.sh\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    if (process.hProcess) CloseHandle(process.hProcess);
    if (process.hThread) CloseHandle(process.hThread);
    // Waits at most 1200 times 50 ms, one minute. After that the status reads as "<missing>" and
    // the answer is false, though the script may still be running.
    for (int i = 0; i < 1200 && !FileExists(dir + "status"); i++) Sleep(50);
    return ReadFileText(dir + "status") == "0\n";
}

TestEntry Named(const std::string& name, const std::string& path) {
    TestEntry e;
    e.name = name;
    e.path = path;
    return e;
}

ExtractBed::ExtractBed()
    : target_(scratch_.path() + "out\\"), extractor_(bed_), volume_("NTFS"), dialog_(target_ + "x") {
    CreateDirectoryA(target_.c_str(), nullptr);
}

void ExtractBed::Load(const std::vector<TestEntry>& entries, uint32_t sort) {
    // The chunk is added before opening, so the entries, numbered from 0, are there when the
    // engine first lists them.
    bed_.AddChunk(entries, 0);
    bed_.Open(sort);
}
