// The viewer program's state and the operations its windows, menus and scripted
// runs share. One archive (or the demo) is shown per run.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <string>

#include "host/viewer/host_record.h"

enum : uint32_t { ENGINE_LIST_BOX_ID = 23 };

struct ViewerApp {
    HostView view;
    HINSTANCE instance = nullptr;
    HWND status = nullptr;       // status bar
    HACCEL accelerators = nullptr;
    bool scripted = false;       // no person watches: never wait for one
    bool trace = false;          // the engine's notifications go to stderr
    int selectedCount = 0;       // as of the last selection notification
    std::string lastViewedPath;  // of the last DEN_VIEWFILE
    std::string lastViewedName;
    uint32_t lastViewedSize = 0;
    int viewFileNotes = 0;
};

ViewerApp& App();

// Windows (viewer_window.cpp).
bool RegisterViewerClasses(HINSTANCE instance);
// Creates the frame with the display window and the two scroll windows, fills
// the record's window fields and opens the view. The frame stays hidden.
bool CreateViewerWindows(ViewerApp* app, std::string* error);
void UpdateStatus(ViewerApp* app);
// The engine's list box inside the display window.
HWND EngineListBox(const ViewerApp* app);
// Closes the view and destroys the windows (idempotent).
void CloseViewer(ViewerApp* app);

// Commands (commands.cpp).
void SelectAll(ViewerApp* app);
// The selected entries as the engine renders them for the clipboard; false when
// the engine gave no text.
bool RenderSelection(ViewerApp* app, std::string* text);
void CopySelection(ViewerApp* app);
// Asks the engine to save: action 1 the selection, 2 every entry.
void RequestSave(ViewerApp* app, uint32_t action);
void SetSortOrder(ViewerApp* app, uint32_t order);
void ShowSortDialog(ViewerApp* app);
void OpenCaretEntry(ViewerApp* app);
// Puts the caret on the first line whose entry is called name (a path with
// directories matches the name and its directories) and opens it.
bool OpenEntryNamed(ViewerApp* app, const std::string& name, std::string* error);
void PrintList(ViewerApp* app);
void ShowContextMenu(ViewerApp* app, int x, int y);
// The engine's own text of a string table entry, or fallback.
std::string EngineString(const ViewerApp* app, UINT id, const char* fallback);

// Pages (page_output.cpp). Prints every entry, or the selected ones, on dc page
// by page: the sink starts each page (numbered from 1) before the engine draws
// it and ends it after. Answers the number of pages.
struct PageSink {
    virtual bool BeginPage(int page) = 0;   // false stops the job
    virtual bool EndPage(int page) = 0;
    virtual ~PageSink() {}
};
int PrintPages(ViewerApp* app, HDC dc, const RECT& printable, bool selectionOnly, PageSink* sink);
bool WriteBitmapFile(HDC dc, HBITMAP bitmap, const std::string& path);
// Renders every page of the whole list onto page-sized bitmaps, saved as
// page-001.bmp, ... in dir. Answers the number of pages, -1 on failure.
int PrintPreview(ViewerApp* app, const std::string& dir, std::string* error);
// Captures the frame window as it is on the screen into a BMP file.
bool CaptureWindow(HWND window, const std::string& path, std::string* error);

// The extracted file the engine hands over with DEN_VIEWFILE (file_window.cpp).
void OnViewFile(ViewerApp* app, const uint8_t* request);

// Messages for the person, or for stderr in a scripted run.
void Report(ViewerApp* app, const std::string& text, UINT icon = MB_ICONINFORMATION);
void WriteStdout(const std::string& text);
void WriteStderr(const std::string& text);
