// Names of extracted files: the three file-system rules, the output path under
// the target directory with hostile names in each kind of code page, and
// cutting message texts on a character boundary.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "extract/file_name_rules.h"

namespace {

bool FakeLead(uint8_t b) { return b >= 0x81 && b <= 0x9F; }

const CodePage kSingleByte = SingleByteCodePage();
const CodePage kUtf8 = Utf8CodePage();
const CodePage kDoubleByte = {false, FakeLead, false};
const CodePage kSingleByteWithoutSuperscripts = {false, nullptr, false};

std::string Adjusted(const std::string& name, FileNameRules rules, const CodePage& cp = kSingleByte) {
    char buffer[300];
    strcpy(buffer, name.c_str());
    ApplyFileNameRules(buffer, rules, cp);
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
    for (const CodePage& cp : {kSingleByte, kUtf8, kDoubleByte}) {
        for (const char* name : {"CON", "con", "Prn", "AUX", "nul", "COM1", "com9", "LPT1", "lpt9", "CON.txt",
                                 "nul.tar.gz", "CON ", "con  .txt", "AUX...", "CONIN$", "conout$", "CONIN$.txt",
                                 "CONOUT$ .log"})
            EXPECT_TRUE(IsReservedDeviceName(name, cp)) << name;
        for (const char* name : {"CONSOLE", "COM", "COM0", "COM10", "LPT", "_CON", " CON", "NULL.txt", "con_txt", "",
                                 "x", "CONIN", "CONIN$$", "CONOUT", "COM\xB9" "4", "COM\xC2\xB9" "4", "COM\xC2"})
            EXPECT_FALSE(IsReservedDeviceName(name, cp)) << name;
    }
    // The superscript digits: single bytes in 1252 and its kin, two in UTF-8.
    struct {
        const char* name;
        bool singleByte, utf8, otherCodePages;
    } superscripts[] = {
        {"COM\xB9", true, false, false},        {"lpt\xB3.txt", true, false, false},
        {"COM\xB2 .x", true, false, false},     {"COM\xC2\xB9", false, true, false},
        {"LPT\xC2\xB2.log", false, true, false}, {"com\xC2\xB3", false, true, false},
        {"COM\xB4", false, false, false},       {"COM\xC2\xB4", false, false, false},
    };
    for (const auto& row : superscripts) {
        EXPECT_EQ(row.singleByte, IsReservedDeviceName(row.name, kSingleByte)) << row.name;
        EXPECT_EQ(row.utf8, IsReservedDeviceName(row.name, kUtf8)) << row.name;
        EXPECT_EQ(row.otherCodePages, IsReservedDeviceName(row.name, kDoubleByte)) << row.name;
        EXPECT_EQ(row.otherCodePages, IsReservedDeviceName(row.name, kSingleByteWithoutSuperscripts)) << row.name;
    }
}

TEST(FileNameRules, HiddenCharactersBecomeUnderscores) {
    struct {
        const char* name;
        const char* singleByte;  // also the double-byte code page's result
        const char* utf8;
    } table[] = {
        {"invoice.pdf\n.exe", "invoice.pdf_.exe", "invoice.pdf_.exe"},
        {"\x01\x1F\x7F\t", "____", "____"},
        {"plain \xE9.txt", "plain \xE9.txt", "plain \xE9.txt"},
        // RLO: "invoice" RLO "fdp.exe" reads as "invoiceexe.pdf".
        {"invoice\xE2\x80\xAE" "fdp.exe", "invoice\xE2\x80\xAE" "fdp.exe", "invoice_fdp.exe"},
        // Each bidirectional control and mark, each zero-width character.
        {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", "\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", "____"},
        {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9", "\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9", "____"},
        {"exe\xE2\x80\x8B.pdf\xE2\x80\x8C\xE2\x80\x8D\xE2\x80\x8E\xE2\x80\x8F", "exe\xE2\x80\x8B.pdf\xE2\x80\x8C\xE2\x80\x8D\xE2\x80\x8E\xE2\x80\x8F",
         "exe_.pdf____"},
        {"a\xEF\xBB\xBF\xE2\x81\xA0\xD8\x9C\xC2\xAD\xC2\x85\xE2\x80\xA8z", "a\xEF\xBB\xBF\xE2\x81\xA0\xD8\x9C\xC2\xAD\xC2\x85\xE2\x80\xA8z",
         "a______z"},
        // Ordinary characters next to them stay whole; a broken sequence stays as it is.
        {"\xE2\x80\xA9\xE2\x80\xA6\xC3\xA9\xE2\x80", "\xE2\x80\xA9\xE2\x80\xA6\xC3\xA9\xE2\x80", "_\xE2\x80\xA6\xC3\xA9\xE2\x80"},
        {"", "", ""},
    };
    for (const auto& row : table) {
        char buffer[64];
        strcpy(buffer, row.name);
        ReplaceHiddenCharacters(buffer, kSingleByte);
        EXPECT_STREQ(row.singleByte, buffer) << row.name;
        strcpy(buffer, row.name);
        ReplaceHiddenCharacters(buffer, kDoubleByte);
        EXPECT_STREQ(row.singleByte, buffer) << row.name;
        strcpy(buffer, row.name);
        ReplaceHiddenCharacters(buffer, kUtf8);
        EXPECT_STREQ(row.utf8, buffer) << row.name;
    }
}

TEST(FileNameRules, ExtensionOfTheLastPart) {
    struct {
        const char* name;
        const char* ext;
    } table[] = {{"a.txt", ".txt"}, {"a.b.c", ".c"}, {"noext", ""}, {".profile", ".profile"},
                 {"dir.d\\name", ""}, {"dir.d/x.gz", ".gz"}, {"a.b:c", ""}, {"", ""}};
    for (const auto& row : table) EXPECT_STREQ(row.ext, NameExtension(row.name, kSingleByte)) << row.name;
    // A trail byte '\\' or ':' of a double-byte character starts no part.
    EXPECT_STREQ(".b\x83\x5C", NameExtension("a.b\x83\x5C", kDoubleByte));
    EXPECT_STREQ("", NameExtension("a.b\x83\x5C", kSingleByte));
}

// Characters of more than one byte under each rule: never split by the 8.3 cut,
// and a trail byte that has the value of '\\', '|', '[' or ']' is never taken for
// that character; the same bytes in a single-byte code page are.
TEST(FileNameRules, MultibyteCharactersAreNeverSplitOrMistaken) {
    const std::string so = "\x83\x5C";    // a double-byte character whose trail byte is '\\'
    const std::string bar = "\x81\x7C";   // ... whose trail byte is '|'
    const std::string open = "\x81\x5B";  // ... whose trail byte is '['
    const std::string zhong = "\xE4\xB8\xAD", wen = "\xE6\x96\x87", e = "\xC3\xA9";
    struct {
        std::string name;
        const CodePage* cp;
        FileNameRules rules;
        std::string result;
    } table[] = {
        // Double-byte: the stem keeps whole characters within 8 bytes.
        {so + so + so + so + so, &kDoubleByte, RULES_FAT, so + so + so + so + "."},
        {"a" + so + so + so + so + ".txt", &kDoubleByte, RULES_FAT, "a" + so + so + so + ".txt"},
        {"a" + so + so + so + so, &kDoubleByte, RULES_FAT, "a" + so + so + so + "."},
        {"ab." + so + so, &kDoubleByte, RULES_FAT, "ab." + so},
        {"ab.c" + so, &kDoubleByte, RULES_FAT, "ab.c" + so},
        {"ab.cd" + so, &kDoubleByte, RULES_FAT, "ab.cd"},
        {bar + "[" + open + "].txt", &kDoubleByte, RULES_FAT, bar + "~" + open + "~.txt"},
        {bar + "|" + open, &kDoubleByte, RULES_NTFS, bar + "~" + open},
        {bar + "|" + open, &kSingleByte, RULES_NTFS, "\x81~~\x81["},
        {bar + "[" + open + "].txt", &kSingleByte, RULES_HPFS, "\x81~~\x81~~.txt"},
        // A lead byte at the end stands alone.
        {"abcdefg\x81", &kDoubleByte, RULES_FAT, "abcdefg\x81"},
        // UTF-8: the cut falls between sequences.
        {zhong + wen + zhong + wen + zhong + wen + ".txt", &kUtf8, RULES_FAT, zhong + wen + ".txt"},
        {zhong + wen + zhong + wen, &kUtf8, RULES_FAT, zhong + wen + "." + wen},
        {"a." + zhong + wen, &kUtf8, RULES_FAT, "a." + zhong},
        {"caf" + e + " cr" + e + "me.txt", &kUtf8, RULES_FAT, "caf" + e + "~cr.txt"},
        {"caf" + e + " cr" + e + "me.txt", &kUtf8, RULES_NTFS, "caf" + e + " cr" + e + "me.txt"},
        {zhong + "?" + wen + ":", &kUtf8, RULES_NTFS, zhong + "~" + wen + "~"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.result, Adjusted(row.name, row.rules, *row.cp));
    }

    char separators[16];
    strcpy(separators, (so + "/:" + so).c_str());
    NeutraliseSeparators(separators, kDoubleByte);
    EXPECT_EQ(so + "_~" + so, separators);
    strcpy(separators, (so + "/").c_str());
    NeutraliseSeparators(separators, kSingleByte);
    EXPECT_STREQ("\x83__", separators);
}

// A directory whose name ends in a trail byte '\\' is one component, not two.
TEST(OutputPathPlan, TrailBytesSplitNoComponent) {
    const std::string so = "\x83\x5C";
    OutputPathPlan plan;
    ASSERT_EQ(PLAN_OK, PlanOutputPath("C:\\OUT\\", (so + "dir/" + so).c_str(), (so + ".txt").c_str(), RULES_NTFS,
                                      kDoubleByte, &plan));
    EXPECT_EQ("C:\\OUT\\" + so + "dir\\" + so + "\\" + so + ".txt", std::string(plan.path));
    EXPECT_EQ(2u, plan.dirCount);
    ASSERT_EQ(PLAN_OK, PlanOutputPath("C:\\OUT\\", (so + "dir").c_str(), "f", RULES_NTFS, kSingleByte, &plan));
    EXPECT_EQ("C:\\OUT\\\x83\\dir\\f", std::string(plan.path));
    // A component longer than a name part is cut between characters.
    std::string longDir = "a";
    for (int i = 0; i < 200; i++) longDir += so;
    ASSERT_EQ(PLAN_OK, PlanOutputPath("", longDir.c_str(), "f", RULES_NTFS, kDoubleByte, &plan));
    EXPECT_EQ(longDir.substr(0, 255) + "\\f", std::string(plan.path));
}

struct PlanCase {
    const char* dirText;
    std::string name;
    PlanResult result;
    std::string path;                  // relative to the target
    std::vector<std::string> checks;   // directory prefixes checked, relative to the target
};

const char* const kTarget = "C:\\OUT\\";

void ExpectPlan(const PlanCase& c, FileNameRules rules, const CodePage& cp = kSingleByte) {
    OutputPathPlan plan;
    PlanResult result = PlanOutputPath(kTarget, c.dirText, c.name.c_str(), rules, cp, &plan);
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
        EXPECT_FALSE(IsReservedDeviceName(part.c_str(), cp)) << rest;
        // What the system creates is what the plan says: nothing it cannot
        // hold or drops from the end, nothing that hides.
        EXPECT_TRUE(!part.empty() && part.back() != '.' && part.back() != ' ') << rest;
        for (size_t i = 0; i < part.size(); i++) {
            uint32_t value;
            EXPECT_EQ(0u, HiddenCharAt(cp, part.c_str() + i, &value)) << rest;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::vector<std::string> checks;
    for (uint16_t i = 0; i < plan.dirCount; i++) checks.push_back(path.substr(strlen(kTarget), plan.dirEnds[i] - strlen(kTarget)));
    EXPECT_EQ(c.checks, checks);
    EXPECT_EQ(path.substr(plan.nameStart), rest.substr(rest.rfind('\\') == std::string::npos ? 0 : rest.rfind('\\') + 1));
}

TEST(OutputPathPlan, DirectoriesAndHostileNames) {
    // A path longer than the system's usual 259 is planned whole; a name or a
    // component longer than a name can be is cut to 255 bytes.
    std::string longName(300, 'n');
    std::string longDir(200, 'd');
    std::string deepDir = longDir + "/" + std::string(54, 'e');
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
        {"", longName, PLAN_OK, std::string(255, 'n'), {}},
        {longDir.c_str(), std::string(100, 'n'), PLAN_OK, longDir + "\\" + std::string(100, 'n'), {longDir}},
        {deepDir.c_str(), std::string(255, 'n'), PLAN_OK,
         longDir + "\\" + std::string(54, 'e') + "\\" + std::string(255, 'n'),
         {longDir, longDir + "\\" + std::string(54, 'e')}},
    };
    for (FileNameRules rules : {RULES_NTFS, RULES_NONE}) {
        for (const PlanCase& c : table) {
            SCOPED_TRACE(testing::Message() << rules << " [" << (c.dirText ? c.dirText : "(null)") << "] ["
                                            << c.name.substr(0, 40) << "]");
            ExpectPlan(c, rules);
        }
    }
}

TEST(OutputPathPlan, TooLongOnlyPastThePlansLimit) {
    std::string target = "C:\\" + std::string(MAX_OUTPUT_PATH - 3 - 6, 't') + "\\";
    OutputPathPlan plan;
    EXPECT_EQ(PLAN_OK, PlanOutputPath(target.c_str(), "", "abcde", RULES_NTFS, kSingleByte, &plan));
    EXPECT_EQ((size_t)MAX_OUTPUT_PATH, strlen(plan.path));
    EXPECT_EQ(PLAN_TOO_LONG, PlanOutputPath(target.c_str(), "", "abcdef", RULES_NTFS, kSingleByte, &plan));
    EXPECT_EQ(PLAN_TOO_LONG, PlanOutputPath(target.c_str(), "dd", "abc", RULES_NTFS, kSingleByte, &plan));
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

// The names a hostile archive uses to hide what an entry is or to make a save
// stop: each is saved inside the target under a name that shows what it is.
TEST(OutputPathPlan, HostileNamesAreSavedUnderNamesThatShowThem) {
    struct {
        const CodePage* cp;
        PlanCase c;
    } table[] = {
        {&kSingleByte, {"", "invoice.pdf\n.exe", PLAN_OK, "invoice.pdf_.exe", {}}},
        {&kUtf8, {"", "invoice.pdf\n.exe", PLAN_OK, "invoice.pdf_.exe", {}}},
        {&kSingleByte, {"a\tb/\x1B[31m", "\r\x7F", PLAN_OK, "a_b\\_[31m\\__", {"a_b", "a_b\\_[31m"}}},
        {&kUtf8, {"", "invoice\xE2\x80\xAE" "fdp.exe", PLAN_OK, "invoice_fdp.exe", {}}},
        {&kUtf8, {"\xE2\x81\xA6x\xE2\x81\xA9", "exe\xE2\x80\x8B.pdf", PLAN_OK, "_x_\\exe_.pdf", {"_x_"}}},
        // Only invisible characters: a name of underscores, not an empty one.
        {&kUtf8, {"", "\xE2\x80\x8B\xEF\xBB\xBF", PLAN_OK, "__", {}}},
        // Devices the system reserves beyond COM1-9 and LPT1-9.
        {&kSingleByte, {"", "COM\xB9", PLAN_OK, "_COM\xB9", {}}},
        {&kSingleByte, {"lpt\xB3", "COM\xB2.txt", PLAN_OK, "_lpt\xB3\\_COM\xB2.txt", {"_lpt\xB3"}}},
        {&kUtf8, {"", "COM\xC2\xB9.txt", PLAN_OK, "_COM\xC2\xB9.txt", {}}},
        {&kUtf8, {"LPT\xC2\xB2", "LPT\xC2\xB3", PLAN_OK, "_LPT\xC2\xB2\\_LPT\xC2\xB3", {"_LPT\xC2\xB2"}}},
        {&kSingleByte, {"conin$", "CONOUT$", PLAN_OK, "_conin$\\_CONOUT$", {"_conin$"}}},
        {&kDoubleByte, {"", "CONIN$.txt", PLAN_OK, "_CONIN$.txt", {}}},
        // Trailing spaces and dots, which the system drops when it creates a
        // directory or file: the plan drops them too, before the device check.
        {&kSingleByte, {"tdir2 ", "x2.txt", PLAN_OK, "tdir2\\x2.txt", {"tdir2"}}},
        {&kSingleByte, {"Z:..", "x.txt", PLAN_OK, "Z~\\x.txt", {"Z~"}}},
        {&kSingleByte, {"a. . /b..", "c . ", PLAN_OK, "a\\b\\c", {"a", "a\\b"}}},
        {&kSingleByte, {"CON .", "nul. ", PLAN_OK, "_CON\\_nul", {"_CON"}}},
        {&kSingleByte, {"", "report.pdf.", PLAN_OK, "report.pdf", {}}},
        {&kSingleByte, {"", "\t", PLAN_OK, "_", {}}},
        {&kSingleByte, {"", " . ", PLAN_BAD_NAME, "", {}}},
    };
    for (const auto& row : table) {
        for (FileNameRules rules : {RULES_NTFS, RULES_NONE}) {
            SCOPED_TRACE(testing::Message() << rules << " [" << row.c.dirText << "] [" << row.c.name << "]");
            ExpectPlan(row.c, rules, *row.cp);
        }
    }
    // Under FAT rules the hidden characters become '_' before the 8.3 form is
    // made, so each counts as one character.
    ExpectPlan({"\xE2\x80\xAE" "verylongname", "n", PLAN_OK, "_verylon.nam\\n", {"_verylon.nam"}}, RULES_FAT, kUtf8);
    ExpectPlan({"dir\n", "n", PLAN_OK, "dir_\\n", {"dir_"}}, RULES_FAT);
}

TEST(FileNameRules, OutputNameReplacesHiddenCharactersBeforeTheRules) {
    struct {
        const char* name;
        FileNameRules rules;
        const CodePage* cp;
        const char* result;
    } table[] = {
        {"invoice.pdf\n.exe", RULES_NONE, &kSingleByte, "invoice.pdf_.exe"},
        {"invoice.pdf\n.exe", RULES_NTFS, &kUtf8, "invoice.pdf_.exe"},
        {"invoice.pdf\n.exe", RULES_FAT, &kSingleByte, "invoice_.exe"},
        {"my\x01" "file", RULES_HPFS, &kSingleByte, "my_file"},
        {"\xE2\x80\xAE" "abcdefgh.txt", RULES_FAT, &kUtf8, "_abcdefg.txt"},
        {"ABCDEFGHI", RULES_FAT, &kUtf8, "ABCDEFGH."},
    };
    for (const auto& row : table) {
        char buffer[64];
        strcpy(buffer, row.name);
        AdjustOutputName(buffer, row.rules, *row.cp);
        EXPECT_STREQ(row.result, buffer) << row.name;
    }
}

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
        AppendWithinCapacity(buffer, row.capacity, row.appended, kDoubleByte);
        EXPECT_STREQ(row.result, buffer) << row.appended << " in " << row.capacity;
        EXPECT_EQ('Z', buffer[row.capacity]);
    }
    // Cuts in each kind of code page.
    struct {
        const char* text;
        const CodePage* cp;
        size_t maxBytes, prefix;
    } cuts[] = {
        {"a\x81\x40", &kDoubleByte, 2, 1},
        {"a\x81\x40", &kDoubleByte, 3, 3},
        {"a\x81\x40", &kSingleByte, 2, 2},
        {"a\xE4\xB8\xAD", &kUtf8, 3, 1},
        {"a\xE4\xB8\xAD", &kUtf8, 4, 4},
        {"a\xF0\x9F\x98\x80" "b", &kUtf8, 5, 5},
        {"a\xF0\x9F\x98\x80" "b", &kUtf8, 4, 1},
        {"a\xB8\xAD" "b", &kUtf8, 2, 2},  // stray continuation bytes are characters of their own
    };
    for (const auto& c : cuts) EXPECT_EQ(c.prefix, CharBoundaryPrefix(c.text, c.maxBytes, *c.cp)) << c.text;
    char copy[4];
    CopyBoundedText(copy, sizeof copy, "a\xE4\xB8\xAD", kUtf8);
    EXPECT_STREQ("a", copy);
    CopyBoundedText(copy, sizeof copy, "ab\x81\x40", kDoubleByte);
    EXPECT_STREQ("ab", copy);
}

}  // namespace
