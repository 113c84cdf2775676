// The full path of a file the user names, made without the system's path
// rules, which take a name such as com1.tar, prn.tar or nul.zip for a device:
// '/' as '\', "." and ".." resolved, a relative path joined to the current
// directory. With "\\?\" in front, the system takes every name of it as it is.
// Byte-level: no system call.
#pragma once

#include <string>

// currentDirectory is a full path ("C:\work", "\\server\share\dir"). False,
// with out untouched, for a path of the device namespace ("\\.\COM1") or a
// drive-relative one ("C:file") that names no directory of its own.
bool FullFilePath(const std::string& path, const std::string& currentDirectory, std::string* out);

// "\\?\C:\dir\file" or "\\?\UNC\server\share\file" for a full path; a path
// that already has that form stays as it is.
std::string LiteralFilePath(const std::string& fullPath);
