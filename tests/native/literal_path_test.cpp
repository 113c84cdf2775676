// The literal full path of a file the user names, which the system never
// takes for a device.
#include <gtest/gtest.h>

#include "host/formats/literal_path.h"

// Resolves each path against a given current directory and compares the full path or the refusal,
// then separately checks the prefixed form that LiteralFilePath makes from full paths.
TEST(LiteralPath, FullPathsWithoutDeviceNames) {
    struct Case {
        const char* path;
        // Also supplies the drive for a path that starts with one backslash: "\top\com1.tar" from
        // "D:\deep\dir" gives "D:\top\com1.tar".
        const char* current;
        const char* full;  // nullptr: refused
    } cases[] = {
        {"com1.tar", "C:\\work", "C:\\work\\com1.tar"},
        {"nul.zip", "C:\\", "C:\\nul.zip"},
        {"Z:/tmp/./a/../prn.tar", "C:\\work", "Z:\\tmp\\prn.tar"},
        {"..\\..\\..\\con.7z", "C:\\a\\b", "C:\\con.7z"},
        {"sub/lpt1.tar", "\\\\server\\share\\dir", "\\\\server\\share\\dir\\sub\\lpt1.tar"},
        {"\\\\host\\vol\\x\\..\\aux.tar", "C:\\work", "\\\\host\\vol\\aux.tar"},
        {"\\top\\com1.tar", "D:\\deep\\dir", "D:\\top\\com1.tar"},
        {"c:rel.tar", "C:\\work", "C:\\work\\rel.tar"},
        {"d:rel.tar", "C:\\work", nullptr},
        {"\\\\.\\COM1", "C:\\work", nullptr},
        {"\\\\?\\C:\\x\\com1.tar", "C:\\work", "\\\\?\\C:\\x\\com1.tar"},
    };
    for (const Case& c : cases) {
        // A marker no row expects as a path, so a refusal that writes to the output fails below.
        std::string full = "untouched";
        bool made = FullFilePath(c.path, c.current, &full);
        EXPECT_EQ(c.full != nullptr, made) << c.path;
        EXPECT_EQ(c.full ? c.full : "untouched", full) << c.path;
    }
    EXPECT_EQ("\\\\?\\C:\\work\\com1.tar", LiteralFilePath("C:\\work\\com1.tar"));
    // The share's two leading backslashes give way to the UNC prefix rather than following it.
    EXPECT_EQ("\\\\?\\UNC\\server\\share\\nul.zip", LiteralFilePath("\\\\server\\share\\nul.zip"));
    // A path already prefixed comes back unchanged, not prefixed twice.
    EXPECT_EQ("\\\\?\\C:\\x", LiteralFilePath("\\\\?\\C:\\x"));
}
