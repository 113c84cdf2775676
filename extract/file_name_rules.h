// Byte-level rules for the names of extracted files: the name rules of the three
// file-system families, the safety of every part of an output path, the target
// path composed under the chosen directory, and bounded text helpers for the
// message boxes. Nothing here calls the system; the process's code page comes
// in as a parameter.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "vovav/code_page.h"

enum FileNameRules {
    RULES_NONE,   // the volume could not be asked: names stay as they are
    RULES_FAT,
    RULES_HPFS,
    RULES_NTFS,
};

enum : uint32_t {
    // Characters of a saved file's full path, without the terminator: the
    // target, the entry's directories and its name, each part at most 255
    // bytes. Beyond the system's usual 259 the long-path form takes them.
    MAX_OUTPUT_PATH = 1023,
    MAX_SHORT_PATH = 259,       // a path in the system's usual form (temporary files)
    MAX_DIR_CHECKS = 260,       // directory checks of one output path (one per component)
};

// "HPFS" and "NTFS" (exactly, case included) select their rules; any other
// file-system name selects FAT rules.
FileNameRules RulesForFileSystem(const char* fileSystemName);

// Adapts a name (or one directory name) in place to the rules. Only characters
// of one byte are replaced or taken for dots: a trail byte of a double-byte
// character or a byte of a UTF-8 sequence never is. The 8.3 form of FAT rules
// counts bytes and cuts only between characters: the stem keeps the whole
// characters within its first 8 bytes, the extension those within 3 bytes, and
// when a name without a dot is made one, the dot takes the place of the whole
// character that no longer fits the stem.
void ApplyFileNameRules(char* name, FileNameRules rules, const CodePage& cp);

// A path component that names no directory of its own: empty, or only dots and
// spaces ("..", ". .", "..."), which the system would read as the directory
// itself or its parent.
bool IsNavigationComponent(const char* component);

// A component whose base name (before the first dot, trailing spaces dropped) is
// a device of the system, any case: CON, PRN, AUX, NUL, CONIN$, CONOUT$,
// COM1-COM9 and LPT1-LPT9, and COM or LPT followed by a superscript digit ¹, ²
// or ³ (which the system reads as digits), in UTF-8 or in a code page that has
// them as single bytes.
bool IsReservedDeviceName(const char* component, const CodePage& cp);

// Each character that the system cannot hold in a name (0x01 to 0x1F) or that
// would hide what the name is (HiddenCharAt: 0x7F, and in UTF-8 the
// bidirectional, zero-width and other invisible characters) becomes one '_'.
void ReplaceHiddenCharacters(char* name, const CodePage& cp);

// Drops the spaces and dots at the end of a name part: the system drops them
// when it creates a file or directory, so the path used must not hold them.
void TrimTrailingDotsAndSpaces(char* name);

// Separators and drive colons inside one name part would lead elsewhere: each
// '/' and '\' becomes '_', each ':' becomes '~'; a trail byte of the same value
// belongs to its character and stays.
void NeutraliseSeparators(char* name, const CodePage& cp);

// Puts '_' in front of a reserved device name; capacity counts the terminator.
// False when there is no room for it.
bool GuardReservedName(char* name, size_t capacity, const CodePage& cp);

// The name of an extracted file as the current volume takes it: hidden
// characters replaced, then the volume's rules applied.
void AdjustOutputName(char* name, FileNameRules rules, const CodePage& cp);

// The extension of a name with its dot: the text from the last dot of the last
// part (after the last '/', '\' or ':' that is a character of its own); "" when
// that part has no dot.
const char* NameExtension(const char* name, const CodePage& cp);

// An output path under a target directory: the full path of the file, and for
// each directory component the length of the path prefix to check or create.
struct OutputPathPlan {
    char path[MAX_OUTPUT_PATH + 1];
    uint16_t dirEnds[MAX_DIR_CHECKS];
    uint16_t dirCount;
    uint16_t nameStart;         // where the file's name begins in path
};

enum PlanResult {
    PLAN_OK,
    PLAN_TOO_LONG,      // the path would exceed MAX_OUTPUT_PATH characters
    PLAN_BAD_NAME,      // the entry's name names no file (empty, or only dots and spaces)
};

// Composes targetDir + the entry's directories (dirText, components split at '/'
// and '\') + name. Each directory component has its separators neutralised, its
// hidden characters replaced, the rules applied, its trailing dots and spaces
// dropped and a reserved device name guarded; a navigation component adds
// nothing (its check repeats the directory reached so far). The name gets the
// same treatment but for the rules (the caller has applied them). So every
// part of the plan is the name the system will create, nothing of the result
// lies outside targetDir and no part names a device.
PlanResult PlanOutputPath(const char* targetDir, const char* dirText, const char* name, FileNameRules rules,
                          const CodePage& cp, OutputPathPlan* plan);


// The length of the longest prefix of text, at most maxBytes, that ends on a
// character boundary of the code page.
size_t CharBoundaryPrefix(const char* text, size_t maxBytes, const CodePage& cp);

// Copies the text src into dst (capacity counts the terminator), cut on a
// character boundary to fit.
void CopyBoundedText(char* dst, size_t capacity, const char* src, const CodePage& cp);

// Appends src to the text in dst (capacity counts the terminator), cutting it on a
// character boundary when it does not fit whole.
void AppendWithinCapacity(char* dst, size_t capacity, const char* src, const CodePage& cp);
