// The viewer's command line and its scripted runs: the actions run once the
// archive is read, and the answers given in place of a person to every dialog
// and message box that comes up meanwhile.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <string>

struct ViewerApp;

enum : UINT { WM_SCRIPT_ANSWER = WM_APP + 1 };
enum : UINT_PTR { SCRIPT_SWEEP_TIMER = 7 };

struct ViewerOptions {
    std::string archive;        // empty: the demo archive
    uint32_t demoEntries = 3000;
    uint32_t sortOrder = 0;     // 0: the default order
    std::string screenshot;     // BMP file
    bool list = false;
    std::string printPreview;   // directory for page-NNN.bmp
    std::string saveAll;        // target directory
    std::string openName;       // entry to open
    std::string properties;     // entry whose properties go to stdout
    std::string folder;         // the folder whose files the actions take
    bool folderGiven = false;
    uint32_t part = 0;          // of the folder, from 0
    bool tree = false;          // the folder tree on stdout
    std::string drop;           // an archive dropped on the window before the actions
    std::string find;           // the actions take the files whose path holds it
    std::string enter;          // an archive entry opened in the viewer before the actions
    bool back = false;          // and left again for the outer archive
    bool help = false;
    bool version = false;
    bool trace = false;
    bool timing = false;
    bool Scripted() const {
        return !screenshot.empty() || list || !printPreview.empty() || !saveAll.empty() || !openName.empty() || tree ||
               !properties.empty() || !enter.empty();
    }
    // A scripted run whose window is never on the screen and whose actions
    // ask nothing of the folder tree, the find box, the column titles or the
    // status line, nor trace the engine's notifications (which tell the
    // view's size): its frame holds the view and its scroll windows only.
    bool Unseen() const {
        return Scripted() && screenshot.empty() && !trace && !tree && !folderGiven && find.empty() && enter.empty() &&
               drop.empty();
    }
};

// false with a message on a bad command line.
bool ParseViewerOptions(int argc, char** argv, ViewerOptions* options, std::string* error);
const char* ViewerUsage();

// Starts answering dialogs in place of a person (a thread hook and a sweep timer).
void StartDialogAnswers(ViewerApp* app);
void StopDialogAnswers();
void AnswerDialog(ViewerApp* app, HWND dialog);
void SweepDialogs(ViewerApp* app);

// Runs the scripted actions on the open view; answers the process exit code.
int RunScript(ViewerApp* app, const ViewerOptions& options);
