// The open dialog lists every kind of archive the kit reads, and the names
// that open in the viewer are the archives' names, compound documents aside.
#include <gtest/gtest.h>

#include <vector>

#include "host/formats/archive_types.h"

namespace {

std::vector<std::string> FilterTexts(const std::string& filter) {
    std::vector<std::string> texts;
    size_t start = 0;
    while (start < filter.size() && filter[start]) {
        size_t end = filter.find('\0', start);
        texts.push_back(filter.substr(start, end - start));
        start = end + 1;
    }
    return texts;
}

TEST(ArchiveTypes, TheOpenFilterListsEveryKindThenAllFiles) {
    std::string filter = OpenDialogFilter();
    ASSERT_GE(filter.size(), 2u);
    EXPECT_EQ('\0', filter[filter.size() - 1]);
    EXPECT_EQ('\0', filter[filter.size() - 2]);
    std::vector<std::string> texts = FilterTexts(filter);
    ASSERT_EQ(0u, texts.size() % 2);
    EXPECT_EQ("*.*", texts.back());
    EXPECT_EQ(0u, texts[texts.size() - 2].find("All files"));
    // The first line takes every pattern of the others.
    for (const char* pattern : {"*.zip", "*.7z", "*.deb", "*.tar.xz", "*.txz", "*.rar", "*.iso", "*.cab", "*.doc"})
        EXPECT_NE(std::string::npos, (";" + texts[1] + ";").find(std::string(";") + pattern + ";")) << pattern;
}

TEST(ArchiveTypes, ArchiveNamesInEitherCase) {
    for (const char* name : {"a.zip", "B.ZIP", "x.tar.gz", "x.TGZ", "pkg.deb", "d.7z", "f.tar.xz", "c.gz", "i.iso"})
        EXPECT_TRUE(HasArchiveName(name)) << name;
    for (const char* name : {"report.doc", "sheet.xls", "notes.txt", "zip", "a.zip.txt", "archive", ".c"})
        EXPECT_FALSE(HasArchiveName(name)) << name;
}

}  // namespace
