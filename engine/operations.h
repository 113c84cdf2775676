// The engine's operations, one group per subsystem, each taking the view's record
// first. DEProc routes messages to them; they call each other through this list.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "engine/display_record.h"
#include "model/entry_record.h"

// Library-wide: the module instance stored at process attach.
extern HINSTANCE g_engineInstance;

// --- Display lifecycle (engine/lifecycle.cpp)
void OpenDisplay(ArchiveDisplay* rec);
int32_t CreateListWindow(HWND displayWindow, ArchiveDisplay* rec);
int32_t CloseDisplay(ArchiveDisplay* rec);

// Sends a notification to the parent of the display window (answer ignored).
void NotifyHost(ArchiveDisplay* rec, uint32_t msg, WPARAM wParam, LPARAM lParam);

// --- Entry access (model/entry_access.cpp)
// Copies the section information block, which the chunk library lends only
// between its lock and unlock (zeros when it lends none).
void ReadSectionInfo(ArchiveDisplay* rec, uint8_t info[SECTION_INFO_SIZE]);
// One lookup's locks and range. A reader holds one per LocateEntry and hands the
// same one back to ReleaseEntry, which gives back exactly what it still holds.
struct EntryLookup {
    uint8_t* fieldBuffer;   // the locked field buffer, or a spare one when it could not be locked
    EntryRange range;       // empty when the entry was not found
    HGLOBAL heldField;
    HGLOBAL heldTable;
    HGLOBAL heldChunk;
};
uint32_t LocateEntry(uint16_t entry, ArchiveDisplay* rec, EntryLookup* lookup);
int16_t GetEntryField(const EntryRange& range, void* dest, uint16_t tag, uint32_t terminate);
uint32_t ReleaseEntry(ArchiveDisplay* rec, EntryLookup* lookup);
int16_t FindChunkRow(const uint8_t* table, ArchiveDisplay* rec, int16_t entry);
// The rows of the chunk table that lookups search: 0..lastChunk.
int32_t ListedRowCount(ArchiveDisplay* rec);

// --- Incremental listing (model/listing.cpp)
void ListChunk(ArchiveDisplay* rec, int16_t chunk);
void UpdateVertEnable(ArchiveDisplay* rec);
uint32_t AddNewChunks(ArchiveDisplay* rec);

// --- Sort order (model/sort_order.cpp)
int16_t CompareEntries(ArchiveDisplay* rec, const COMPAREITEMSTRUCT* compare);
uint32_t ResortList(ArchiveDisplay* rec);

// --- Columns and layout (view/layout.cpp)
uint32_t LayoutDisplay(ArchiveDisplay* rec, uint16_t width, uint16_t height);
uint32_t PlaceListBox(ArchiveDisplay* rec, uint16_t width, uint16_t height);

// --- Scrolling (view/scrolling.cpp)
uint16_t LinesPerPage(ArchiveDisplay* rec);
void SetVertRange(ArchiveDisplay* rec);
void SetHorzRange(ArchiveDisplay* rec);
void ReportVertPos(ArchiveDisplay* rec);
void ReportHorzPos(ArchiveDisplay* rec);
void ScrollVertTo(ArchiveDisplay* rec, int16_t line);
void PageVertUp(ArchiveDisplay* rec);
void PageVertDown(ArchiveDisplay* rec);
void ScrollHorzTo(ArchiveDisplay* rec, int16_t offset);
void RedrawCaretLine(ArchiveDisplay* rec);
void OnVertScroll(ArchiveDisplay* rec, WPARAM wParam, LPARAM lParam);
void OnHorzScroll(ArchiveDisplay* rec, WPARAM wParam, LPARAM lParam);

// --- Item drawing (view/item_drawing.cpp)
void MeasureListItem(ArchiveDisplay* rec, MEASUREITEMSTRUCT* measure);
void DrawListItem(ArchiveDisplay* rec, const DRAWITEMSTRUCT* draw);

// --- List keys (view/list_keys.cpp)
int16_t ListKeyToItem(WPARAM wParam, LPARAM lParam, ArchiveDisplay* rec);

// --- Entry extraction (extract/extraction.cpp)
int16_t ExtractEntry(ArchiveDisplay* rec, uint16_t mode);

// --- Save and open commands (extract/commands.cpp)
uint16_t SaveAll(ArchiveDisplay* rec);
void SaveSelection(ArchiveDisplay* rec);
void OpenEntry(ArchiveDisplay* rec);
uint16_t ChooseTargetDir(ArchiveDisplay* rec);

// --- Progress dialog (extract/progress_dialog.cpp)
uint16_t CreateProgressDialog(ArchiveDisplay* rec);
void DestroyProgressDialog(ArchiveDisplay* rec);
int16_t ShowExtractName(ArchiveDisplay* rec);
uint32_t __stdcall ExtractProgress(ArchiveDisplay* rec, uint32_t percent);
void CenterDialog(HWND window);

// --- Output file names and messages (extract/file_names.cpp)
void AdjustFileName(char* name);
uint32_t MakeTempPath(ArchiveDisplay* rec, char* out);
int32_t BuildTargetPath(ArchiveDisplay* rec, char* name, uint16_t mode, const EntryRange& range,
                        char* pathBuffer, uint32_t storageCopy);
int32_t ShowMessage(ArchiveDisplay* rec, uint32_t textNumber, const char* appended, uint16_t flags);

// --- Selection buffer (model/selection_buffer.cpp)
// Makes selectionBuf hold count positions of 32 bits: when selectionCap is below
// 4 x count bytes, reallocates it (movable, zero-filled) to 4 x count + 4 bytes
// and sets selectionCap = 4 x count. Answers 0 when it cannot: no block, the
// reallocation failed, or a running command holds the block locked (its
// address must not move under it).
uint16_t GrowSelection(ArchiveDisplay* rec, uint32_t count);

// --- Text rendering (output/text_rendering.cpp)
uint16_t RenderText(ArchiveDisplay* rec, uint8_t* textRequest);
// Stores the text block's handle, or 0 when nothing is rendered.
void RenderSelection(ArchiveDisplay* rec, HGLOBAL* handle);
// The line of the entry curEntry into line (ENTRY_LINE_MAX bytes); its length.
uint32_t RenderEntryLine(ArchiveDisplay* rec, char* line);

// --- Printing (output/printing.cpp)
uint16_t SetPrintRange(ArchiveDisplay* rec, uint8_t* printRequest);
uint16_t SetPrintFlag(ArchiveDisplay* rec, uint8_t* hostRecord);
uint16_t PrintPage(ArchiveDisplay* rec, uint8_t* printRequest);
uint16_t SetSelectionRange(ArchiveDisplay* rec, uint8_t* printRequest, uint8_t* printRange);
uint16_t NextPrintPosition(ArchiveDisplay* rec, uint8_t* printRequest);
enum PrintOutcome : uint16_t {
    PRINT_ROOM_LEFT,  // printed (or nothing to print there), the page has room left
    PRINT_PAGE_FULL,  // printed, the page is full
    PRINT_NO_FIT,     // not printed: the entry does not fit into the rest of the page
};
// freshPage: nothing has been printed on this page yet; the entry is then
// printed even when it is taller than the page, clipped at the page's bottom.
PrintOutcome PrintEntry(ArchiveDisplay* rec, int32_t* y, uint16_t position, bool freshPage);
