/*
 * Creates, probes and deletes files and makes directories through the wide system calls. Each call
 * first converts its path into a stack buffer of its own, adding a prefix only to a long one; a
 * path that fails to convert never reaches the file system.
 */
#include <windows.h>

#include "extract/long_path.h"

#include "extract/file_name_rules.h"

enum : int {
    // The longest path, without its terminator, that the system's calls take
    // in the ordinary form; directories must leave room for an 8.3 name.
    ORDINARY_PATH_MAX = 247,
    WIDE_PATH_SIZE = MAX_OUTPUT_PATH + 16,
};

// The wide form of path in out; false when it does not convert.
static bool WidePath(const char* path, wchar_t (&out)[WIDE_PATH_SIZE]) {
    static const wchar_t kPrefix[] = L"\\\\?\\";
    static const wchar_t kUncPrefix[] = L"\\\\?\\UNC\\";
    wchar_t wide[WIDE_PATH_SIZE];
    int n = MultiByteToWideChar(CP_ACP, 0, path, -1, wide, WIDE_PATH_SIZE);
    if (n <= 0) return false;
    int length = n - 1;
    // The prefixed form is not normalised by the system, so forward slashes must be turned before
    // it is built.
    for (int i = 0; i < length; i++)
        if (wide[i] == L'/') wide[i] = L'\\';
    bool unc = length > 2 && wide[0] == L'\\' && wide[1] == L'\\';
    bool drive = length > 2 && wide[1] == L':' && wide[2] == L'\\';
    bool already = unc && (wide[2] == L'?' || wide[2] == L'.');
    // A drive path of 247 characters passes unchanged; one of 248 gets the four-character prefix
    // and becomes 252. Relative paths stay as they are, since the prefix needs a full path.
    if (length <= ORDINARY_PATH_MAX || already || (!unc && !drive)) {
        lstrcpynW(out, wide, WIDE_PATH_SIZE);
        return true;
    }
    const wchar_t* prefix = unc ? kUncPrefix : kPrefix;
    // The UNC prefix replaces the two leading backslashes: \\server\share becomes
    // \\?\UNC\server\share.
    const wchar_t* rest = unc ? wide + 2 : wide;
    int prefixLength = lstrlenW(prefix);
    if (prefixLength + lstrlenW(rest) >= WIDE_PATH_SIZE) return false;
    lstrcpyW(out, prefix);
    lstrcpyW(out + prefixLength, rest);
    return true;
}

HANDLE CreateFileAnyLength(const char* path, DWORD disposition) {
    wchar_t wide[WIDE_PATH_SIZE];
    if (!WidePath(path, wide)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(wide, GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

DWORD FileAttributesAnyLength(const char* path) {
    wchar_t wide[WIDE_PATH_SIZE];
    // A failed conversion gives the same answer as a failed query.
    return WidePath(path, wide) ? GetFileAttributesW(wide) : INVALID_FILE_ATTRIBUTES;
}

BOOL CreateDirectoryAnyLength(const char* path) {
    wchar_t wide[WIDE_PATH_SIZE];
    return WidePath(path, wide) && CreateDirectoryW(wide, nullptr);
}

BOOL DeleteFileAnyLength(const char* path) {
    wchar_t wide[WIDE_PATH_SIZE];
    return WidePath(path, wide) && DeleteFileW(wide);
}
