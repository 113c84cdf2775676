// What the package tells about itself: every binary carries the project's one
// version in its version resource, the viewer writes it for --version, and the
// viewer's About box shows it with the licence and the third-party notices.
#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "host/viewer/about_ids.h"
#include "host/viewer/resource_ids.h"

namespace {

// Checks the binaries that lie beside the test program in two ways: by reading their version
// resources from disk, and by running viewer.exe as a child process. BinPath builds each path by
// cutting the test's own module path after its last backslash. StartViewer launches the viewer,
// either with its output sent to a file or with no handles passed on, and Finish must follow to
// collect the exit status and close the process handles. For the window test, WaitForWindow polls
// the desktop through FindProcessWindow until a window of that process turns up, and the test then
// drives it with messages.
std::string BinPath(const char* name) {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    char* slash = strrchr(path, '\\');
    if (slash) slash[1] = 0;
    return std::string(path) + name;
}

// Looks only in the string table for US English in Unicode (040904B0). A field that is not there
// gives an empty string, so a comparison fails instead of reading through a null pointer.
std::string VersionString(const std::vector<char>& info, const char* field) {
    char* value = nullptr;
    UINT length = 0;
    std::string query = std::string("\\StringFileInfo\\040904B0\\") + field;
    if (!VerQueryValueA(info.data(), query.c_str(), (void**)&value, &length) || !value) return std::string();
    return value;
}

TEST(Package, EveryBinaryCarriesTheProjectVersion) {
    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(sscanf(VOVAV_VERSION_TEXT, "%u.%u.%u", &major, &minor, &patch), 3);
    for (const char* name : {"VOVAV.dll", "QTVCH.dll", "QTVLO.dll", "QTVVW.dll", "viewer.exe"}) {
        SCOPED_TRACE(name);
        std::string path = BinPath(name);
        DWORD ignored = 0, size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
        ASSERT_GT(size, 0u) << "no version resource";
        std::vector<char> info(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueA(info.data(), "\\", (void**)&fixed, &length));
        // MAKELONG takes the low word first, so the major number lands in the high word: 1.2.3
        // gives 0x00010002 here and 0x00030000 in the LS half, whose low word, the fourth number,
        // must be 0.
        EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(minor, major));
        EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, patch));
        EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
        EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
        EXPECT_EQ(VersionString(info, "FileVersion"), VOVAV_VERSION_TEXT);
        EXPECT_EQ(VersionString(info, "ProductVersion"), VOVAV_VERSION_TEXT);
        EXPECT_EQ(VersionString(info, "OriginalFilename"), name);
        EXPECT_NE(VersionString(info, "FileDescription"), "");
        EXPECT_NE(VersionString(info, "LegalCopyright").find("Copyright"), std::string::npos);
    }
}

// The handles in pi are valid only when ok is true. Finish closes them, so it may be called once
// for each start.
struct Started {
    PROCESS_INFORMATION pi = {};
    bool ok = false;
};

// A handle given as out must be inheritable; it takes both standard output and error. With null,
// the child inherits no handles.
Started StartViewer(const std::string& args, HANDLE out) {
    Started s;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    if (out) {
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = si.hStdError = out;
    }
    std::string exe = BinPath("viewer.exe");
    std::string line = "\"" + exe + "\" " + args;
    // CreateProcessA takes a non-const command line, so it gets a writable copy with its own
    // terminator.
    std::vector<char> cmd(line.begin(), line.end());
    cmd.push_back(0);
    s.ok = CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, out != nullptr, 0, nullptr, nullptr, &si,
                          &s.pi) != 0;
    return s;
}

// Ends the process if it has not ended within the time (a guard against a
// window that waits for a person, not a limit on speed); answers its status.
DWORD Finish(Started& s, DWORD ms) {
    if (WaitForSingleObject(s.pi.hProcess, ms) != WAIT_OBJECT_0) {
        // Status 99 marks a killed process, so a caller that expects 0 fails after a timeout.
        TerminateProcess(s.pi.hProcess, 99);
        // TerminateProcess returns before the process is gone; without this wait the exit code
        // could still read as STILL_ACTIVE.
        WaitForSingleObject(s.pi.hProcess, INFINITE);
    }
    DWORD code = 0;
    GetExitCodeProcess(s.pi.hProcess, &code);
    CloseHandle(s.pi.hProcess);
    CloseHandle(s.pi.hThread);
    return code;
}

TEST(Package, TheViewerWritesItsVersion) {
    char dir[MAX_PATH], file[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    GetTempFileNameA(dir, "ver", 0, file);
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE out = CreateFileA(file, GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    Started s = StartViewer("--version", out);
    // The child writes through its own inherited handle, so this one is closed at once, before an
    // assertion can leave the test.
    CloseHandle(out);
    ASSERT_TRUE(s.ok);
    // The file is read only after the process has ended, when its output is complete.
    EXPECT_EQ(Finish(s, 60000), 0u);
    char text[256] = "";
    FILE* f = fopen(file, "rb");
    ASSERT_TRUE(f);
    size_t n = fread(text, 1, sizeof text - 1, f);
    fclose(f);
    DeleteFileA(file);
    text[n] = 0;
    EXPECT_EQ(std::string(text).substr(0, strcspn(text, "\r\n")), "Archive Viewer " VOVAV_VERSION_TEXT);
}

struct Found {
    DWORD pid;
    const char* title;  // null: the viewer's main window
    HWND window;
};

// Returning TRUE goes on to the next window; FALSE ends the enumeration at the first match.
BOOL CALLBACK FindProcessWindow(HWND window, LPARAM param) {
    Found* f = (Found*)param;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != f->pid || !IsWindowVisible(window)) return TRUE;
    char title[128] = "";
    GetWindowTextA(window, title, sizeof title);
    // Without a title to compare, a menu bar is what tells the main window from the others of the
    // process.
    if (f->title ? strcmp(title, f->title) == 0 : GetMenu(window) != nullptr) {
        f->window = window;
        return FALSE;
    }
    return TRUE;
}

// Up to 600 tries with 100 ms between them, so about a minute before it gives up and answers null.
HWND WaitForWindow(DWORD pid, const char* title) {
    for (int i = 0; i < 600; i++) {
        Found f = {pid, title, nullptr};
        EnumWindows(FindProcessWindow, (LPARAM)&f);
        if (f.window) return f.window;
        Sleep(100);
    }
    return nullptr;
}

TEST(Package, TheAboutBoxShowsTheVersionTheLicenceAndTheNotices) {
    Started s = StartViewer("--demo-entries 10", nullptr);
    ASSERT_TRUE(s.ok);
    HWND frame = WaitForWindow(s.pi.dwProcessId, nullptr);
    ASSERT_TRUE(frame) << "no viewer window";
    // Posted, not sent: a sent message returns only once the viewer has handled it, which would
    // hold up the test for as long as a modal box stays open.
    PostMessageA(frame, WM_COMMAND, IDM_ABOUT, 0);
    HWND about = WaitForWindow(s.pi.dwProcessId, "About Archive Viewer");
    ASSERT_TRUE(about) << "no About box";
    char title[256] = "";
    GetDlgItemTextA(about, IDC_ABOUT_TITLE, title, sizeof title);
    EXPECT_NE(std::string(title).find("Archive Viewer " VOVAV_VERSION_TEXT), std::string::npos) << title;
    EXPECT_NE(std::string(title).find("Copyright"), std::string::npos) << title;
    HWND edit = GetDlgItem(about, IDC_ABOUT_TEXT);
    // One byte more than the reported length leaves room for the terminator.
    std::vector<char> text((size_t)SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0) + 1);
    SendMessageA(edit, WM_GETTEXT, text.size(), (LPARAM)text.data());
    std::string shown = text.data();
    // The project's licence, then a line of each library's own licence text.
    for (const char* line : {"MIT License", "Permission is hereby granted, free of charge",
                             "The libarchive distribution as a whole is Copyright by Tim Kientzle",
                             "The Regents of the University of California",
                             "(C) 1995-2022 Jean-loup Gailly and Mark Adler",
                             "are copyright (C) 1996-2019 Julian R Seward", "liblzma is in the public domain.",
                             "For Zstandard software", "LZ4 Library", "Files: mingw-w64-libraries/winpthreads/*"}) {
        EXPECT_NE(shown.find(line), std::string::npos) << line;
    }
    PostMessageA(about, WM_COMMAND, IDOK, 0);
    // The posted IDOK is handled in the viewer's own time, so the box gets up to about five
    // seconds to disappear.
    for (int i = 0; i < 100 && IsWindow(about); i++) Sleep(50);
    EXPECT_FALSE(IsWindow(about));
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(Finish(s, 60000), 0u);
}

}  // namespace
