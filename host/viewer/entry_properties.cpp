// Properties of the caret line's entry: every field of its record, read from
// the view's section through the chunk library as the engine reads it, shown
// in a window of its own (or written out in a scripted run).
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "host/formats/chunk_builder.h"
#include "host/formats/chunk_records.h"
#include "host/viewer/resource_ids.h"
#include "host/viewer/viewer_app.h"
#include "vovav/code_page.h"
#include "vovav/host_libs.h"
#include "vovav/process_code_page.h"
#include "vovav/protocol.h"
#include "vovav/visible_text.h"

namespace {

// Positions of the flag letters of a record that the engine refuses to extract.
enum : size_t { FLAG_METHOD = 1, FLAG_NOT_A_FILE = 2, FLAG_ENCRYPTED = 3 };

// The fields of one record, texts as the record holds them.
struct EntryDetails {
    // The texts are the record's raw bytes; Shown makes them fit for display just before they are
    // used.
    std::string name, path, text, flags;
    // Each flag holds RecordNumber's result for the number of the same name. Test it before using
    // the number, since a field the record lacks is different from one that holds 0.
    bool hasDate, hasTime, hasSize, hasCode;
    uint32_t date, time, size, code;
};

// A field the record lacks comes back as an empty string, so callers cannot tell it from an empty
// one. The bytes are copied, which lets the result outlive the lock on the chunk.
std::string TextField(const uint8_t* record, uint32_t length, uint8_t tag) {
    const uint8_t* data;
    uint32_t size;
    if (!RecordField(record, length, tag, &data, &size)) return std::string();
    return std::string((const char*)data, size);
}

// The record of an entry of the view's section; false when the section has none.
bool ReadEntryDetails(const ViewerApp* app, int16_t entry, EntryDetails* out) {
    const uint32_t filter = app->view.filter;
    const uint8_t* info = (const uint8_t*)CHLockSectionInfo(filter, 0);
    // Stays 0 when the section has no info, and the 0 then ends in the return for a missing table.
    // The handle is kept as a 32-bit number inside the info block, so it is copied out bytewise
    // and widened to pointer size.
    uint32_t tableValue = 0;
    if (info) memcpy(&tableValue, info + SECTION_INFO_TABLE, sizeof tableValue);
    CHUnlockSectionInfo(filter, 0);
    HGLOBAL tableHandle = (HGLOBAL)(uintptr_t)tableValue;
    const uint8_t* table = tableHandle ? (const uint8_t*)GlobalLock(tableHandle) : nullptr;
    if (!table) return false;
    uint32_t rows = CHTotalChunks(0, filter);
    // The row count and the table come from different places, so the count is held to the whole
    // rows the memory block has room for. With a count of 12 and a block of 10 rows, only 10 are
    // searched.
    if (rows > GlobalSize(tableHandle) / CHUNK_ROW_SIZE) rows = (uint32_t)(GlobalSize(tableHandle) / CHUNK_ROW_SIZE);
    int16_t first = 0, last = -1;
    // Finds the row of the chunk that holds the entry and, in first and last, the range of entries
    // in that chunk. These are plain copies, so the table can be unlocked at once.
    int32_t row = ChunkRowOf(table, rows, entry, &first, &last);
    GlobalUnlock(tableHandle);
    if (row < 0) return false;
    HGLOBAL chunkHandle = (HGLOBAL)CHGetChunk(0, (uint32_t)row, filter);
    // ChunkRecord is given no size, so a block shorter than a full chunk has to be turned away
    // here, before it is locked.
    const uint8_t* chunk =
        chunkHandle && GlobalSize(chunkHandle) >= KIT_CHUNK_SIZE ? (const uint8_t*)GlobalLock(chunkHandle) : nullptr;
    if (!chunk) return false;
    const uint8_t* record;
    uint32_t length;
    // The record pointer leads into the locked chunk: every field must be copied out before the
    // GlobalUnlock below.
    bool found = ChunkRecord(chunk, first, last, entry, &record, &length);
    if (found) {
        out->name = TextField(record, length, ARCF_NAME);
        out->path = TextField(record, length, ARCF_PATH);
        out->text = TextField(record, length, ARCF_TEXT);
        out->flags = TextField(record, length, ARCF_FLAGS);
        out->hasDate = RecordNumber(record, length, ARCF_DATE, &out->date);
        out->hasTime = RecordNumber(record, length, ARCF_TIME, &out->time);
        out->hasSize = RecordNumber(record, length, ARCF_SIZE, &out->size);
        out->hasCode = RecordNumber(record, length, ARCF_CODE, &out->code);
    }
    GlobalUnlock(chunkHandle);
    return found;
}

// The text is passed without a length, so it is shown up to its first NUL, and the result is
// limited by the fixed buffer.
std::string Shown(const std::string& text) {
    char shown[VISIBLE_TEXT_SIZE];
    ShowHiddenCharacters(ProcessCodePage(), text.c_str(), shown, sizeof shown);
    return shown;
}

// Unpacks the DOS date and time words. The date has the day in bits 0 to 4, the month in bits 5 to
// 8 and the years since 1980 above them. In the time, 0x6F5D gives hour 13, minute 58 and a stored
// 29 that stands for second 58.
std::string DateAndTime(const EntryDetails& f) {
    if (!f.hasDate && !f.hasTime) return "not recorded";
    SYSTEMTIME st = {};
    st.wYear = (WORD)(1980 + (f.date >> 9));
    st.wMonth = (WORD)((f.date >> 5) & 15);
    st.wDay = (WORD)(f.date & 31);
    st.wHour = (WORD)(f.time >> 11);
    st.wMinute = (WORD)((f.time >> 5) & 63);
    // Seconds are stored halved to fit five bits, so the result is an even number.
    st.wSecond = (WORD)((f.time & 31) * 2);
    char date[64] = "", time[64] = "";
    // Windows refuses to format an impossible date. The raw numbers are shown then: a stored 0 has
    // month 0 and day 0 and reads 1980-00-00.
    if (f.hasDate && !GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, sizeof date))
        snprintf(date, sizeof date, "%04u-%02u-%02u", st.wYear, st.wMonth, st.wDay);
    if (f.hasTime && !GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, sizeof time))
        snprintf(time, sizeof time, "%02u:%02u:%02u", st.wHour, st.wMinute, st.wSecond);
    // A part that was not recorded is still an empty string here, and the space is added only
    // between two parts that are both there.
    return std::string(date) + (date[0] && time[0] ? " " : "") + time;
}

// Each position of the string is a yes or no letter, with 'T' for yes. A string too short to reach
// a position counts as no. "FTFF" reports the method alone, while "TFFF" sets none of the three
// known positions and is shown as "none known (TFFF)".
std::string FlagsText(const std::string& flags) {
    size_t n = flags.size();
    auto set = [&](size_t at) { return n > at && flags[at] == 'T'; };
    std::string text;
    auto add = [&](const char* what) { text += (text.empty() ? "" : ", ") + std::string(what); };
    if (set(FLAG_ENCRYPTED)) add("encrypted");
    if (set(FLAG_METHOD)) add("stored with a method this viewer cannot decompress");
    if (set(FLAG_NOT_A_FILE)) add("a link, directory or special file");
    if (text.empty()) text = n ? "none known (" + Shown(flags) + ")" : "none: an ordinary file";
    return text;
}

// Two values are markers and not sizes, so both are tested before the number is printed as a count
// of bytes.
std::string SizeText(const EntryDetails& f) {
    if (!f.hasSize) return "not recorded";
    if (f.size == SIZE_RESERVED) return "not known";
    if (f.size == 0xFFFFFFFEu) return "4 GiB or more";
    return Grouped(f.size) + (f.size == 1 ? " byte" : " bytes");
}

// Codes below the distance between the two string numbers have a string of their own, and the rest
// share STR_CODE_OTHER. If the two were 12 apart, codes 0 to 11 would be named. Comparing the code
// itself, not its sum with STR_CODE_0, keeps a huge code from wrapping round.
std::string MethodText(const EntryDetails& f) {
    if (!f.hasCode) return "not recorded";
    char text[96] = "";
    LOGetString(f.code <= STR_CODE_OTHER - STR_CODE_0 - 1 ? STR_CODE_0 + f.code : STR_CODE_OTHER, text, sizeof text - 1, 0);
    return text;
}

// The tab carries the value to the column that TextDialogProc sets up, and an edit control needs
// CR LF to end a line.
void AddLine(std::string* out, const char* label, const std::string& value) {
    *out += std::string(label) + ":\t" + value + "\r\n";
}

// Borrowed pointers: the strings must stay alive until the dialog closes.
struct TextDialog {
    const char* caption;
    const char* text;
};

INT_PTR CALLBACK TextDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        const TextDialog* d = (const TextDialog*)lParam;
        HWND text = GetDlgItem(dialog, IDC_DIALOG_TEXT);
        // One tab stop, in dialog units, lines all the values up behind their labels.
        INT tabs[1] = {90};
        SendMessageA(text, EM_SETTABSTOPS, 1, (LPARAM)tabs);
        SetWindowTextA(dialog, d->caption);
        SetWindowTextA(text, d->text);
        SetFocus(GetDlgItem(dialog, IDOK));
        // FALSE tells the dialog manager to leave the focus where SetFocus put it, on the OK
        // button.
        return FALSE;
    }
    case WM_COMMAND:
        // Esc arrives as IDCANCEL, so it closes the window just as OK does.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

// Returns false, with the text left as it was, when the caret is on no entry or the record cannot
// be found.
bool CaretEntryProperties(ViewerApp* app, std::string* text) {
    HWND list = EngineListBox(app);
    int caret = (int)SendMessageA(list, LB_GETCARETINDEX, 0, 0);
    if (caret < 0 || caret >= (int)SendMessageA(list, LB_GETCOUNT, 0, 0)) return false;
    // The list keeps the entry's number as the data of its line, and that number, not the line's
    // position, finds the record.
    int16_t entry = (int16_t)SendMessageA(list, LB_GETITEMDATA, caret, 0);
    EntryDetails f;
    if (!ReadEntryDetails(app, entry, &f)) return false;
    text->clear();
    AddLine(text, "Name", Shown(f.name));
    AddLine(text, "Folder", f.path.empty() ? "the archive's root" : Shown(f.path));
    AddLine(text, "Size", SizeText(f));
    AddLine(text, "Packed size", "not in the archive's listing");
    AddLine(text, "Method", MethodText(f));
    AddLine(text, "Date and time", DateAndTime(f));
    AddLine(text, "Flags", FlagsText(f.flags));
    // The record has one text field for both uses, and the flag letter decides its label. The
    // length is tested first because the flags may be shorter.
    bool link = f.flags.size() > FLAG_NOT_A_FILE && f.flags[FLAG_NOT_A_FILE] == 'T';
    AddLine(text, link ? "Link target" : "Comment", f.text.empty() ? "none" : Shown(f.text));
    AddLine(text, "Entry number", std::to_string(entry));
    return true;
}

void ShowProperties(ViewerApp* app) {
    std::string text;
    if (!CaretEntryProperties(app, &text)) {
        Report(app, "There is no entry on the line to show the properties of.");
        return;
    }
    // A scripted run gets the same text on standard output, without a modal dialog that would wait
    // for someone to close it.
    if (app->scripted) {
        WriteStdout(text);
        return;
    }
    ShowTextDialog(app, "Properties", text);
}

void ShowTextDialog(ViewerApp* app, const char* caption, const std::string& text) {
    TextDialog d = {caption, text.c_str()};
    // The call returns only once the dialog is closed, so the local struct and the caller's text
    // outlast their use.
    DialogBoxParamA(app->instance, MAKEINTRESOURCEA(IDD_TEXT_DIALOG), app->view.frame, TextDialogProc, (LPARAM)&d);
}
