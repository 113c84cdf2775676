// The demo archive's filter in the kit's chunk library: a few chunks per call
// until the section is complete, and the extraction of an entry's data.
#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>

#include <string>

#include "host/chunks/qtvch.h"
#include "host/formats/demo_entries.h"
#include "tests/wine/extract_bed.h"
#include "tests/wine/kit_section.h"

namespace {

int g_progressCalls;
uint32_t g_stopAt;  // the call that asks to stop, 0 for never

uint32_t __stdcall Progress(void*, uint32_t) {
    g_progressCalls++;
    return g_stopAt && (uint32_t)g_progressCalls >= g_stopAt ? 1 : 0;
}

// Extracts entry into path through the chunk library; answers the result code.
uint16_t Extract(uint32_t filter, int16_t entry, const std::string& path) {
    g_progressCalls = 0;
    return ExtractThroughKit(filter, entry, path, Progress);
}

}  // namespace

TEST(DemoFilter, ProducesAFewChunksPerCallUntilTheSectionIsComplete) {
    uint32_t filter = CHKitOpenDemo(400);
    ASSERT_NE(0u, filter);
    EXPECT_EQ(0u, CHKitFileType(filter));
    uint32_t chunks = 0;
    for (;;) {
        CHKitFilterStatus status;
        CHKitGetStatus(filter, &status);
        EXPECT_EQ((uint32_t)KIT_KIND_DEMO, status.kind);
        EXPECT_EQ((uint32_t)(LastListedEntry(filter) + 1), status.entriesListed);
        // Complete exactly when every entry is in a chunk.
        EXPECT_EQ(status.entriesListed == 400 ? 1u : 0u, status.complete);
        EXPECT_EQ(status.complete ? (uint16_t)KIT_SECTION_COMPLETE : 0, SectionFlagsOf(filter) & KIT_SECTION_COMPLETE);
        if (status.complete) break;
        uint32_t made = CHKitProduce(filter, 2);
        ASSERT_GE(made, 1u);
        ASSERT_LE(made, 2u);
        chunks += made;
        ASSERT_EQ(chunks, CHTotalChunks(0, filter));
    }
    EXPECT_GT(chunks, 2u);
    EXPECT_EQ(0u, CHKitProduce(filter, 2));
    CHKitDestroyDocument(filter);

    // More entries than 16-bit numbers hold: the rest is reported as left out.
    filter = CHKitOpenDemo(40000);
    while (CHKitProduce(filter, 64) > 0) {
    }
    CHKitFilterStatus status;
    CHKitGetStatus(filter, &status);
    EXPECT_EQ(32767u, status.entriesListed);
    EXPECT_EQ(40000u - 32767u, status.entriesLeftOut);
    EXPECT_EQ(32766, LastListedEntry(filter));
    CHKitDestroyDocument(filter);
}

TEST(DemoFilter, ExtractionWritesTheEntrysDataAndStopsWhenAsked) {
    ScratchDir scratch;
    uint32_t filter = CHKitOpenDemo(400);
    while (CHKitProduce(filter, 8) > 0) {
    }
    int16_t big = 0;
    DemoEntry e;
    for (DemoEntryAt(0, &e); DemoContentSize(e) < 300000; DemoEntryAt((uint32_t)++big, &e)) {
    }
    std::string want(DemoContentSize(e), '\0');
    DemoContent((uint32_t)big, 0, (uint8_t*)&want[0], (uint32_t)want.size());
    std::string path = scratch.path() + "entry.bin";

    g_stopAt = 0;
    EXPECT_EQ(0, Extract(filter, big, path));
    EXPECT_TRUE(ReadFileText(path) == want);
    EXPECT_GT(g_progressCalls, 2);

    g_stopAt = 2;
    EXPECT_NE(0, Extract(filter, big, path));
    EXPECT_LT(ReadFileText(path).size(), want.size());

    // The reserved size is no size to write: the file stays empty.
    g_stopAt = 0;
    EXPECT_EQ(0, Extract(filter, DEMO_RESERVED_ENTRY, path));
    EXPECT_EQ("", ReadFileText(path));
    CHKitDestroyDocument(filter);
}
