// Names of extracted files: the three file-system rules, the output path under
// the target directory with hostile names, and cutting message texts on a
// character boundary.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "extract/file_name_rules.h"

namespace {

std::string Adjusted(const std::string& name, FileNameRules rules) {
    char buffer[300];
    strcpy(buffer, name.c_str());
    ApplyFileNameRules(buffer, rules);
    return buffer;
}

TEST(FileNameRules, ExamplesUnderEachRule) {
    struct {
        std::string name, fat, hpfs, ntfs;
    } table[] = {
        {"LONGFILENAME.TEXT1", "LONGFILE.TEX", "LONGFILENAME.TEXT1", "LONGFILENAME.TEXT1"},
        {"a.b.c.d", "a_b_c.d", "a.b.c.d", "a.b.c.d"},
        {".profile", "_profile", ".profile", ".profile"},
        {"ABCDEFGHIJKLMN", "ABCDEFGH.JKL", "ABCDEFGHIJKLMN", "ABCDEFGHIJKLMN"},
        {"ABCDEFGHI", "ABCDEFGH.", "ABCDEFGHI", "ABCDEFGHI"},
        {"my file+1.txt", "my~file~.txt", "my~file~1.txt", "my file+1.txt"},
        // Beyond the examples: the single dot, a leading dot before an
        // extension, the characters each rule replaces, bytes from 0x80 kept.
        {".", ".", ".", "."},
        {"..", "_.", "..", ".."},
        {".a.txt", "_a.txt", ".a.txt", ".a.txt"},
        {"a\"*:<>?|b", "a~~~~~~~.", "a~~~~~~~b", "a~~~~~~~b"},
        {"[x]=;,+\x01", "~x~~~~~~", "~x~~~~~~", "[x]=;,+\x01"},
        {"\xE9t\xE9.txt", "\xE9t\xE9.txt", "\xE9t\xE9.txt", "\xE9t\xE9.txt"},
        {"name.", "name.", "name.", "name."},
        {"12345678.abcd", "12345678.abc", "12345678.abcd", "12345678.abcd"},
        {"", "", "", ""},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.fat, Adjusted(row.name, RULES_FAT));
        EXPECT_EQ(row.hpfs, Adjusted(row.name, RULES_HPFS));
        EXPECT_EQ(row.ntfs, Adjusted(row.name, RULES_NTFS));
        EXPECT_EQ(row.name, Adjusted(row.name, RULES_NONE));
    }
}

TEST(FileNameRules, FileSystemNameSelectsRulesExactly) {
    EXPECT_EQ(RULES_HPFS, RulesForFileSystem("HPFS"));
    EXPECT_EQ(RULES_NTFS, RulesForFileSystem("NTFS"));
    for (const char* other : {"FAT", "FAT32", "ntfs", "NTFS ", "exFAT", ""}) EXPECT_EQ(RULES_FAT, RulesForFileSystem(other));
}

TEST(FileNameRules, ReservedDeviceNames) {
    for (const char* name : {"CON", "con", "Prn", "AUX", "nul", "COM1", "com9", "LPT1", "lpt9", "CON.txt", "nul.tar.gz",
                             "CON ", "con  .txt", "AUX..."})
        EXPECT_TRUE(IsReservedDeviceName(name)) << name;
    for (const char* name : {"CONSOLE", "COM", "COM0", "COM10", "LPT", "_CON", " CON", "NULL.txt", "con_txt", "", "x"})
        EXPECT_FALSE(IsReservedDeviceName(name)) << name;
}

TEST(FileNameRules, ExtensionOfTheLastPart) {
    struct {
        const char* name;
        const char* ext;
    } table[] = {{"a.txt", ".txt"}, {"a.b.c", ".c"}, {"noext", ""}, {".profile", ".profile"},
                 {"dir.d\\name", ""}, {"dir.d/x.gz", ".gz"}, {"a.b:c", ""}, {"", ""}};
    for (const auto& row : table) EXPECT_STREQ(row.ext, NameExtension(row.name)) << row.name;
}

struct PlanCase {
    const char* dirText;
    std::string name;
    PlanResult result;
    std::string path;                  // relative to the target
    std::vector<std::string> checks;   // directory prefixes checked, relative to the target
};

const char* const kTarget = "C:\\OUT\\";

void ExpectPlan(const PlanCase& c, FileNameRules rules) {
    OutputPathPlan plan;
    PlanResult result = PlanOutputPath(kTarget, c.dirText, c.name.c_str(), rules, &plan);
    ASSERT_EQ(c.result, result);
    if (result != PLAN_OK) return;
    std::string path = plan.path;
    ASSERT_EQ(0u, path.find(kTarget)) << path;
    EXPECT_EQ(c.path, path.substr(strlen(kTarget)));
    EXPECT_LE(path.size(), (size_t)MAX_OUTPUT_PATH);
    // Nothing after the target can lead elsewhere.
    std::string rest = path.substr(strlen(kTarget));
    EXPECT_EQ(std::string::npos, rest.find(':')) << rest;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('\\', start);
        std::string part = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        EXPECT_FALSE(IsNavigationComponent(part.c_str())) << rest;
        EXPECT_FALSE(IsReservedDeviceName(part.c_str())) << rest;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::vector<std::string> checks;
    for (uint16_t i = 0; i < plan.dirCount; i++) checks.push_back(path.substr(strlen(kTarget), plan.dirEnds[i] - strlen(kTarget)));
    EXPECT_EQ(c.checks, checks);
    EXPECT_EQ(path.substr(plan.nameStart), rest.substr(rest.rfind('\\') == std::string::npos ? 0 : rest.rfind('\\') + 1));
}

TEST(OutputPathPlan, DirectoriesAndHostileNames) {
    std::string longName(300 - strlen(kTarget), 'n');
    std::string fitting(MAX_OUTPUT_PATH - strlen(kTarget), 'f');
    std::string longDir(200, 'd');
    PlanCase table[] = {
        {"", "a.txt", PLAN_OK, "a.txt", {}},
        {nullptr, "a.txt", PLAN_OK, "a.txt", {}},
        {"docs/old", "a.txt", PLAN_OK, "docs\\old\\a.txt", {"docs", "docs\\old"}},
        {"docs\\old\\", "a", PLAN_OK, "docs\\old\\a", {"docs", "docs\\old", "docs\\old\\"}},
        {"docs//old", "a", PLAN_OK, "docs\\old\\a", {"docs", "docs\\", "docs\\old"}},
        {"../x", "f", PLAN_OK, "x\\f", {"", "x"}},
        {"..\\..\\x", "f", PLAN_OK, "x\\f", {"", "", "x"}},
        {"a/../b", "f", PLAN_OK, "a\\b\\f", {"a", "a\\", "a\\b"}},
        {". ./..../ /x", "f", PLAN_OK, "x\\f", {"", "", "", "x"}},
        {"/rooted/dir", "f", PLAN_OK, "rooted\\dir\\f", {"", "rooted", "rooted\\dir"}},
        {"\\\\server\\share", "f", PLAN_OK, "server\\share\\f", {"", "", "server", "server\\share"}},
        {"C:/Windows", "f", PLAN_OK, "C~\\Windows\\f", {"C~", "C~\\Windows"}},
        {"C:", "f", PLAN_OK, "C~\\f", {"C~"}},
        {"", "..\\x", PLAN_OK, ".._x", {}},
        {"", "a/b", PLAN_OK, "a_b", {}},
        {"", "C:x", PLAN_OK, "C~x", {}},
        {"", "\\rooted", PLAN_OK, "_rooted", {}},
        {"", "CON.txt", PLAN_OK, "_CON.txt", {}},
        {"", "nul", PLAN_OK, "_nul", {}},
        {"con/Lpt1", "com3.log", PLAN_OK, "_con\\_Lpt1\\_com3.log", {"_con", "_con\\_Lpt1"}},
        {"", "..", PLAN_BAD_NAME, "", {}},
        {"", ". .", PLAN_BAD_NAME, "", {}},
        {"", "", PLAN_BAD_NAME, "", {}},
        {"", fitting, PLAN_OK, fitting, {}},
        {"", fitting + "x", PLAN_TOO_LONG, "", {}},
        {"", longName, PLAN_TOO_LONG, "", {}},
        {longDir.c_str(), std::string(100, 'n'), PLAN_TOO_LONG, "", {}},
    };
    for (FileNameRules rules : {RULES_NTFS, RULES_NONE}) {
        for (const PlanCase& c : table) {
            SCOPED_TRACE(testing::Message() << rules << " [" << (c.dirText ? c.dirText : "(null)") << "] ["
                                            << c.name.substr(0, 40) << "]");
            ExpectPlan(c, rules);
        }
    }
}

TEST(OutputPathPlan, DirectoryComponentsFollowTheRules) {
    PlanCase fat = {"Long Directory/..", "NAME.TXT", PLAN_OK, "Long~Dir.cto\\NAME.TXT", {"Long~Dir.cto", "Long~Dir.cto\\"}};
    ExpectPlan(fat, RULES_FAT);
    PlanCase hpfs = {"my dir+1", "n", PLAN_OK, "my~dir~1\\n", {"my~dir~1"}};
    ExpectPlan(hpfs, RULES_HPFS);
    // A parent component is dropped before the rules could make it a name.
    PlanCase fatParent = {"..", "n", PLAN_OK, "n", {""}};
    ExpectPlan(fatParent, RULES_FAT);
}

bool FakeLead(uint8_t b) { return b >= 0x81 && b <= 0x9F; }

TEST(MessageText, AppendedTextIsCutOnACharacterBoundary) {
    struct {
        const char* start;
        const char* appended;
        size_t capacity;
        const char* result;
    } table[] = {
        {"ab", "cd", 10, "abcd"},
        {"ab", "cdef", 5, "abcd"},
        {"ab", "c\x81\x40", 5, "abc"},        // the two-byte character would be split
        {"ab", "\x81\x40\x82\x41", 7, "ab\x81\x40\x82\x41"},
        {"ab", "\x81\x40\x82\x41", 6, "ab\x81\x40"},
        {"ab", "\x81", 6, "ab\x81"},          // a lead byte at the very end stands alone
        {"abcd", "x", 5, "abcd"},
    };
    for (const auto& row : table) {
        char buffer[16];
        memset(buffer, 'Z', sizeof buffer);
        strcpy(buffer, row.start);
        AppendWithinCapacity(buffer, row.capacity, row.appended, FakeLead);
        EXPECT_STREQ(row.result, buffer) << row.appended << " in " << row.capacity;
        EXPECT_EQ('Z', buffer[row.capacity]);
    }
    EXPECT_EQ(1u, CharBoundaryPrefix("a\x81\x40", 2, FakeLead));
    EXPECT_EQ(3u, CharBoundaryPrefix("a\x81\x40", 3, FakeLead));
}

}  // namespace
