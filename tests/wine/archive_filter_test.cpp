// The kit's archive filters on real files: a ZIP and a gzip-compressed tar
// opened with CHKitOpenArchive, produced chunk by chunk, read back from the
// section store, shown by the engine, and extracted through CHDoFilterSpecial,
// directly and by the engine's open and save commands.
#include <gtest/gtest.h>
#include <string.h>

#include "host/chunks/qtvch.h"
#include "tests/native/archive_fixture.h"
#include "tests/support/library_numbers.h"
#include "tests/wine/extract_bed.h"
#include "tests/wine/kit_section.h"

namespace {

using fixture::Bytes;

void WriteBytes(const std::string& path, const Bytes& bytes) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (!bytes.empty()) WriteFile(f, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(f);
}

std::vector<uint32_t> g_percents;
uint32_t g_stopAt = 1000;

uint32_t __stdcall RecordProgress(void*, uint32_t percent) {
    g_percents.push_back(percent);
    return percent >= g_stopAt ? 1 : 0;
}

// Extracts an entry through the kit's CHDoFilterSpecial into a file; answers the
// result code and leaves the file's bytes in data.
uint16_t ExtractThroughKit(uint32_t filter, int16_t entry, const std::string& path, std::string* data) {
    g_percents.clear();
    uint16_t result = ::ExtractThroughKit(filter, entry, path, RecordProgress);
    *data = ReadFileText(path);
    DeleteFileA(path.c_str());
    return result;
}

// The packed local date and time of a Unix time, by the system's own conversions.
void LocalDos(int64_t unixTime, uint16_t* date, uint16_t* time) {
    ULARGE_INTEGER ticks;
    ticks.QuadPart = (ULONGLONG)(unixTime + 11644473600LL) * 10000000ULL;
    FILETIME utc = {ticks.LowPart, ticks.HighPart}, local;
    SYSTEMTIME su, sl;
    FileTimeToSystemTime(&utc, &su);
    SystemTimeToTzSpecificLocalTime(nullptr, &su, &sl);
    SystemTimeToFileTime(&sl, &local);
    WORD d, t;
    FileTimeToDosDateTime(&local, &d, &t);
    *date = d;
    *time = t;
}

fixture::ZipItem Item(const std::string& name, const std::string& data, uint16_t method = 0) {
    fixture::ZipItem it;
    it.name = name;
    it.data = data;
    it.method = method;
    return it;
}

// An engine view on an archive document as a host opens one, its save dialog
// answered with the directory target (made here), its message boxes recorded.
struct ArchiveView {
    HostBed bed;
    MessageBoxes boxes;
    VolumeFileSystem volume;
    SaveDialog dialog;
    ArchiveView(uint32_t filter, const std::string& target) : volume("NTFS"), dialog(target + "x") {
        CreateDirectoryA(target.c_str(), nullptr);
        bed.rec()->host.filterHandle = filter;
        bed.Open();
    }
    bool ok() const { return boxes.ok() && volume.ok() && dialog.ok(); }
};

std::string BigText() {
    std::string s;
    for (int i = 0; i < 20000; i++) s += "line " + std::to_string(i) + " of the big entry\r\n";
    return s;
}

}  // namespace

// A zip archive of six listed entries (a UTF-8 name, an encrypted entry, a bad
// checksum, a Unix time stamp) and a directory entry, made here and produced
// to its end as a document of the kit.
class ZipDocument : public testing::Test {
protected:
    void SetUp() override {
        // The directory entry is not listed: entries 0 to 5 are the others in order.
        items_ = {Item("readme.txt", "hello from the archive"),
                  Item("docs/big.txt", BigText(), 8),
                  Item("docs/caf\xC3\xA9 \xE6\x97\xA5.txt", "utf-8 name", 8),
                  Item("secret.txt", "hidden"),
                  Item("bad.txt", "checksum does not match", 8),
                  Item("stamped.txt", "stamped"),
                  Item("docs/", "")};
        items_[2].flags = 0x0800;
        items_[3].flags = 1;
        items_[4].crcDelta = 1;
        Bytes ut{1, 0x2F, 0xCD, 0x40, 0x60};  // 0x6040CD2F: 2021-03-04 12:06:07 UTC
        items_[5].extra = fixture::Extra(0x5455, ut);
        items_[6].externalAttributes = 040755u << 16;
        std::string path = scratch_.path() + "test.zip";
        WriteBytes(path, fixture::BuildZip(items_));

        doc_.filter = CHKitOpenArchive(path.c_str());
        ASSERT_NE(0u, doc_.filter);
        EXPECT_EQ(0u, doc_.Status().complete);
        EXPECT_GE(doc_.ProduceAll(), 1u);
    }

    ScratchDir scratch_;
    std::vector<fixture::ZipItem> items_;
    ArchiveDocument doc_;
};

TEST_F(ZipDocument, IsListedToItsEnd) {
    EXPECT_EQ(0, CHKitFileType(doc_.filter));
    CHKitFilterStatus status = doc_.Status();
    EXPECT_EQ((uint32_t)KIT_KIND_ZIP, status.kind);
    EXPECT_EQ(items_.size() - 1, status.entriesListed);
    // The status counts the name when the ANSI code page cannot hold it whole.
    BOOL lacks = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, L"\u65e5", 1, nullptr, 0, nullptr, &lacks);
    EXPECT_STREQ(lacks ? "1 name holds characters this system's code page lacks; they are shown replaced." : "",
                 status.message);
    EXPECT_EQ(5, SectionTypeOf(doc_.filter));
    EXPECT_EQ(1, SectionFlagsOf(doc_.filter) & 1);
}

// Names in the ANSI code page, the time in local time.
TEST_F(ZipDocument, FieldsAreInTheCodePageAndLocalTime) {
    EXPECT_EQ(AnsiText(L"caf\u00e9 \u65e5.txt"), EntryField(doc_.filter, 2, ARCF_NAME));
    EXPECT_EQ(std::string::npos, EntryField(doc_.filter, 2, ARCF_NAME).find_first_of("/\\"));
    EXPECT_EQ("docs", EntryField(doc_.filter, 2, ARCF_PATH));
    EXPECT_EQ("TFFT", EntryField(doc_.filter, 3, ARCF_FLAGS));
    uint16_t date, time;
    LocalDos(1614859567, &date, &time);
    EXPECT_EQ(date, EntryFieldU16(doc_.filter, 5, ARCF_DATE));
    EXPECT_EQ(time, EntryFieldU16(doc_.filter, 5, ARCF_TIME));
}

// Straight through the kit: data, a checksum mismatch, a refused entry, a stop.
TEST_F(ZipDocument, ExtractsStraightThroughTheKit) {
    std::string out = scratch_.path() + "direct.bin", data;
    EXPECT_EQ(0, ExtractThroughKit(doc_.filter, 1, out, &data));
    EXPECT_EQ(items_[1].data, data);
    ASSERT_FALSE(g_percents.empty());
    EXPECT_EQ(0u, g_percents.front());
    EXPECT_EQ(100u, g_percents.back());
    EXPECT_EQ(0, ExtractThroughKit(doc_.filter, 2, out, &data));
    EXPECT_EQ("utf-8 name", data);
    EXPECT_EQ(2, ExtractThroughKit(doc_.filter, 4, out, &data));
    EXPECT_EQ(1, ExtractThroughKit(doc_.filter, 3, out, &data));
    EXPECT_EQ(1, ExtractThroughKit(doc_.filter, 6, out, &data));  // not listed
    g_stopAt = 1;
    EXPECT_NE(0, ExtractThroughKit(doc_.filter, 1, out, &data));
    g_stopAt = 1000;
    EXPECT_LT(data.size(), items_[1].data.size());
}

// Entries that the filter decompresses ahead while others are written come
// out as they do when decompressed at once: the same bytes, results and
// progress, asked for in the archive's order, backwards, with gaps, stopped
// halfway, and damaged.
TEST(ArchiveFilter, ZipEntriesDecompressedAheadComeOutTheSame) {
    ScratchDir scratch;
    std::vector<fixture::ZipItem> items;
    for (int i = 0; i < 8; i++) {
        std::string text;
        for (int line = 0; line < 900 + 40 * i; line++) text += "entry " + std::to_string(i) + " line " + std::to_string(line) + "\n";
        items.push_back(Item("part-" + std::to_string(i) + ".txt", text, i == 5 ? 0 : 8));
    }
    items[3].crcDelta = 1;
    std::string path = scratch.path() + "ahead.zip";
    WriteBytes(path, fixture::BuildZip(items));
    ArchiveDocument doc;
    doc.filter = CHKitOpenArchive(path.c_str());
    ASSERT_NE(0u, doc.filter);
    doc.ProduceAll();

    std::string out = scratch.path() + "entry.bin", data;
    auto expectEntry = [&](int16_t entry) {
        SCOPED_TRACE(entry);
        uint16_t result = ExtractThroughKit(doc.filter, entry, out, &data);
        if (entry == 3) {
            EXPECT_EQ(2, result);
            return;
        }
        EXPECT_EQ(0, result);
        EXPECT_EQ(items[entry].data, data);
        ASSERT_FALSE(g_percents.empty());
        EXPECT_EQ(0u, g_percents.front());
        EXPECT_EQ(100u, g_percents.back());
    };
    for (int16_t e = 0; e < 8; e++) expectEntry(e);
    for (int16_t e = 7; e >= 0; e--) expectEntry(e);
    for (int16_t e : {0, 2, 4, 6, 1, 2, 7}) expectEntry(e);
    // Stopped at its first report, an entry decompressed ahead writes nothing
    // more, and the next one still comes out whole.
    expectEntry(0);
    g_stopAt = 0;
    EXPECT_NE(0, ExtractThroughKit(doc.filter, 1, out, &data));
    g_stopAt = 1000;
    EXPECT_EQ(1u, g_percents.size());
    EXPECT_TRUE(data.empty());
    expectEntry(2);
}

// The engine shows every entry and opens and saves them through the filter.
TEST_F(ZipDocument, EngineShowsOpensAndSavesTheEntries) {
    std::string target = scratch_.path() + "out\\";
    ArchiveView view(doc_.filter, target);
    ASSERT_TRUE(view.ok());
    HostBed& bed = view.bed;
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4, 5}), bed.ListedEntries());
    EXPECT_TRUE(bed.rec()->flags & FLAG_SECTION_COMPLETE);

    SendMessageA(bed.listBox(), LB_SETCARETINDEX, 0, FALSE);
    bed.ClearNotes();
    bed.Send(DEM_OPENENTRY);
    ASSERT_EQ(1u, bed.NotesOf(DEN_VIEWFILE).size());
    std::string viewed = bed.rec()->viewRequest.path;
    EXPECT_EQ("hello from the archive", ReadFileText(viewed));
    DeleteFileA(viewed.c_str());

    SelectPositions(bed, {0, 1});
    RequestSave(bed, 1);
    EXPECT_TRUE(view.boxes.shown.empty());
    EXPECT_EQ((std::vector<std::string>{"docs\\", "docs\\big.txt", "readme.txt"}), ListFiles(target));
    EXPECT_EQ(items_[1].data, ReadFileText(target + "docs\\big.txt"));
}

// A damaged entry is reported as such, with the filter's reason, and leaves
// nothing behind.
TEST_F(ZipDocument, DamagedEntryIsReported) {
    ArchiveView view(doc_.filter, scratch_.path() + "out\\");
    ASSERT_TRUE(view.ok());
    HostBed& bed = view.bed;
    SendMessageA(bed.listBox(), LB_SETCARETINDEX, 4, FALSE);
    bed.ClearNotes();
    bed.Send(DEM_OPENENTRY);
    EXPECT_TRUE(bed.NotesOf(DEN_VIEWFILE).empty());
    ASSERT_EQ(1u, view.boxes.shown.size());
    EXPECT_EQ(LibraryText(TEXT_DAMAGED) + " (CRC-32 46185EDF, the archive says 46185EE0)", view.boxes.shown[0].text);
    EXPECT_FALSE(FileExists(bed.rec()->extractPath));
}

// An archive made by zip -r, which puts each folder's directory entry before
// the folder's files: Save All writes the same tree as unzip does, byte for
// byte. The tree has no empty folder, since folders are made for the files in
// them (directory entries are not listed).
TEST(ArchiveFilter, ZipMadeByZipSavedWhole) {
    ScratchDir scratch;
    // A letter beyond ASCII that this program's code page holds (a name it
    // lacks could not be saved under the name unzip gives).
    std::string letter;
    for (const wchar_t* candidate : {L"\u00e9", L"\u65e5"}) {
        BOOL lacks = FALSE;
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, candidate, -1, nullptr, 0, nullptr, &lacks);
        if (lacks) continue;
        char utf8[8] = "";
        WideCharToMultiByte(CP_UTF8, 0, candidate, -1, utf8, sizeof utf8, nullptr, nullptr);
        letter = utf8;
        break;
    }
    ASSERT_FALSE(letter.empty());
    ASSERT_TRUE(RunUnixScript(scratch.path(),
                              "mkdir -p 'tree/sub dir/nested/deeper' tree/docs\n"
                              "printf 'top level\\n' > tree/top.txt\n"
                              ": > tree/docs/empty.txt\n"
                              "seq 1 40000 > tree/docs/numbers.txt\n"
                              "head -c 70000 /dev/urandom > 'tree/sub dir/random.bin'\n"
                              "printf deep > 'tree/sub dir/nested/deeper/deep file.txt'\n"
                              "printf caf > 'tree/docs/caf" + letter + ".txt'\n"
                              "zip -q -r made.zip tree\n"
                              "unzip -q made.zip -d unzipped\n"
                              "unzip -Z1 made.zip | head -1 | grep -q '/$'\n"))
        << ReadFileText(scratch.path() + "script.log");

    ArchiveDocument doc;
    doc.filter = CHKitOpenArchive((scratch.path() + "made.zip").c_str());
    ASSERT_NE(0u, doc.filter);
    doc.ProduceAll();
    EXPECT_STREQ("", doc.Status().message);
    EXPECT_EQ(6u, doc.Status().entriesListed);

    std::string target = scratch.path() + "saved\\";
    ArchiveView view(doc.filter, target);
    ASSERT_TRUE(view.ok());
    RequestSave(view.bed, 2);
    EXPECT_EQ(1, view.dialog.calls);
    EXPECT_TRUE(view.boxes.shown.empty());

    std::string unzipped = scratch.path() + "unzipped\\";
    std::vector<std::string> files = ListFiles(unzipped);
    ASSERT_EQ(files, ListFiles(target));
    for (const std::string& f : files) {
        if (f.back() == '\\') continue;
        EXPECT_EQ(ReadFileText(unzipped + f), ReadFileText(target + f)) << f;
    }
}

// 600 entries, 100 in each of folder0 ... folder5, each with a content of its own.
static std::vector<fixture::TarItem> SixFolders() {
    std::vector<fixture::TarItem> items;
    for (int i = 0; i < 600; i++) {
        fixture::TarItem it;
        it.name = "folder" + std::to_string(i / 100) + "/entry number " + std::to_string(i) + ".txt";
        it.data = "content of entry " + std::to_string(i);
        items.push_back(it);
    }
    return items;
}

// A compressed tar of many entries: the view opens on the first chunk and
// grows as the host lets the filter run and reports new data.
TEST(ArchiveFilter, TarGzipListGrowsAsTheFilterRuns) {
    ScratchDir scratch;
    std::vector<fixture::TarItem> items = SixFolders();
    std::string path = scratch.path() + "many.tgz";
    WriteBytes(path, fixture::Gzip(fixture::BuildTar(items)));

    ArchiveDocument doc;
    doc.filter = CHKitOpenArchive(path.c_str());
    ASSERT_NE(0u, doc.filter);
    EXPECT_EQ((uint32_t)KIT_KIND_TAR_GZIP, doc.Status().kind);
    ASSERT_EQ(1u, CHKitProduce(doc.filter, 1));

    HostBed bed;
    bed.rec()->host.filterHandle = doc.filter;
    bed.Open();
    size_t first = bed.ListedEntries().size();
    EXPECT_GT(first, 0u);
    EXPECT_LT(first, items.size());
    EXPECT_FALSE(bed.rec()->flags & FLAG_SECTION_COMPLETE);
    for (int step = 0; step < 1000 && !doc.Status().complete; step++) {
        CHKitProduce(doc.filter, 2);
        bed.Send(DEM_NEWDATA);
    }
    std::vector<int32_t> listed = bed.ListedEntries();
    ASSERT_EQ(items.size(), listed.size());
    for (size_t i = 0; i < listed.size(); i++) ASSERT_EQ((int32_t)i, listed[i]);
    EXPECT_TRUE(bed.rec()->flags & FLAG_SECTION_COMPLETE);
    EXPECT_EQ("entry number 599.txt", EntryField(doc.filter, 599, ARCF_NAME));
    EXPECT_EQ("folder5", EntryField(doc.filter, 599, ARCF_PATH));

    std::string out = scratch.path() + "direct.bin", data;
    for (int16_t e : {599, 3, 4}) {
        EXPECT_EQ(0, ExtractThroughKit(doc.filter, e, out, &data));
        EXPECT_EQ(items[(size_t)e].data, data);
    }
}

// What one extraction through the kit gives: the result, the bytes, the
// progress, the reason and the time of the file.
struct KitExtraction {
    uint16_t result;
    std::string data, reason;
    std::vector<uint32_t> percents;
    uint64_t written;
};

static KitExtraction ExtractWhole(uint32_t filter, int16_t entry, const std::string& path,
                                  DWORD access = GENERIC_WRITE) {
    KitExtraction x;
    g_percents.clear();
    x.result = ::ExtractThroughKit(filter, entry, path, RecordProgress, &x.reason, access);
    x.percents = g_percents;
    x.data = ReadFileText(path);
    x.written = 0;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME t;
    if (f != INVALID_HANDLE_VALUE && GetFileTime(f, nullptr, nullptr, &t))
        x.written = ((uint64_t)t.dwHighDateTime << 32) | t.dwLowDateTime;
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    DeleteFileA(path.c_str());
    return x;
}

// Entries of a compressed tar that the filter decompresses ahead while others
// are written come out as each does alone, from a document of its own: the
// same bytes, results, reasons, progress and times, asked for in the
// archive's order, backwards, with gaps, shuffled, stopped, into a file that
// cannot be written, and from a stream cut short. The archive holds more entries than
// are read ahead at once, one larger than those held ahead whole (handed over
// while it is decompressed), a directory, a hard link to a file further on
// (listed last) and one to a file before it.
TEST(ArchiveFilter, TarGzipEntriesDecompressedAheadComeOutTheSame) {
    ScratchDir scratch;
    std::vector<fixture::TarItem> items;
    for (int i = 0; i < 80; i++) {
        fixture::TarItem it;
        it.name = "part-" + std::to_string(i) + ".txt";
        for (int line = 0; line < (i * 37) % 300; line++) it.data += "entry " + std::to_string(i) + " line " + std::to_string(line) + "\n";
        it.mtime = 1614859567 + i * 3600;
        items.push_back(it);
    }
    items[30].data = std::string(6 << 20, 'b') + "the end";
    items[20].type = '5';
    items[20].name = "folder/";
    items[20].data.clear();
    items[10].type = '1';
    items[10].link = items[50].name;
    items[10].data.clear();
    items[60].type = '1';
    items[60].link = items[5].name;
    items[60].data.clear();
    fixture::Bytes whole = fixture::Gzip(fixture::BuildTar(items));
    fixture::Bytes cut(whole.begin(), whole.begin() + whole.size() * 3 / 5);

    for (const fixture::Bytes* bytes : {&whole, &cut}) {
        SCOPED_TRACE(bytes == &whole ? "whole" : "cut short");
        std::string path = scratch.path() + (bytes == &whole ? "ahead.tgz" : "cut.tgz");
        WriteBytes(path, *bytes);
        ArchiveDocument doc;
        doc.filter = CHKitOpenArchive(path.c_str());
        ASSERT_NE(0u, doc.filter);
        doc.ProduceAll();
        const int16_t listed = (int16_t)doc.Status().entriesListed;
        ASSERT_GT(listed, 10);

        std::string out = scratch.path() + "entry.bin";
        std::vector<KitExtraction> alone;
        for (int16_t e = 0; e < listed; e++) {
            ArchiveDocument own;
            own.filter = CHKitOpenArchive(path.c_str());
            own.ProduceAll();
            alone.push_back(ExtractWhole(own.filter, e, out));
        }
        size_t failed = 0;
        for (const KitExtraction& x : alone) failed += x.result != 0;
        if (bytes == &whole) EXPECT_EQ(0u, failed);
        else EXPECT_GT(failed, 1u);
        auto expectSame = [&](const KitExtraction& a, const KitExtraction& x) {
            EXPECT_EQ(a.result, x.result);
            EXPECT_EQ(a.data.size(), x.data.size());
            EXPECT_TRUE(a.data == x.data);
            EXPECT_EQ(a.reason, x.reason);
            EXPECT_EQ(a.percents, x.percents);
            // A file whose entry failed has no time of the archive's.
            if (a.result == 0) EXPECT_EQ(a.written, x.written);
        };
        auto expectEntry = [&](int16_t entry) {
            SCOPED_TRACE(entry);
            expectSame(alone[(size_t)entry], ExtractWhole(doc.filter, entry, out));
        };
        // As the entry alone gives when stopped at a report, or written into
        // a file opened only for reading.
        auto expectStopped = [&](int16_t entry, uint32_t stopAt, DWORD access) {
            SCOPED_TRACE(testing::Message() << entry << " stopped at " << stopAt);
            ArchiveDocument own;
            own.filter = CHKitOpenArchive(path.c_str());
            own.ProduceAll();
            g_stopAt = stopAt;
            KitExtraction a = ExtractWhole(own.filter, entry, out, access);
            g_stopAt = 1000;
            // Asked for after the two before it, the entry is read ahead.
            expectEntry(entry - 2);
            expectEntry(entry - 1);
            g_stopAt = stopAt;
            KitExtraction x = ExtractWhole(doc.filter, entry, out, access);
            g_stopAt = 1000;
            EXPECT_NE(0, x.result);
            expectSame(a, x);
        };
        for (int16_t e = 0; e < listed; e++) expectEntry(e);
        for (int16_t e = listed - 1; e >= 0; e--) expectEntry(e);
        for (int16_t e = 0; e < listed; e += 3) expectEntry(e);
        for (int16_t e : {24, 2, 25, 26, 29, 31, 27})
            if (e < listed) expectEntry(e);
        // As a list in another order asks for them: each entry far from both
        // readers is reached from the nearest point recorded on the way.
        for (int16_t i = 0; i < listed; i++) expectEntry((int16_t)((i * 37 + 11) % listed));
        // Stopped at its first report, an entry decompressed ahead writes
        // nothing more, and the next one still comes out whole.
        expectEntry(0);
        g_stopAt = 0;
        KitExtraction stopped = ExtractWhole(doc.filter, 1, out);
        g_stopAt = 1000;
        EXPECT_NE(0, stopped.result);
        EXPECT_EQ(1u, stopped.percents.size());
        EXPECT_TRUE(stopped.data.empty());
        for (int16_t e = 2; e < listed; e++) expectEntry(e);
        int16_t big = 0;
        for (int16_t e = 0; e < listed; e++)
            if (alone[(size_t)e].data.size() > (4u << 20)) big = e;
        if (bytes == &whole) ASSERT_GT(big, 0);
        if (big > 0) {
            expectStopped(big, 50, GENERIC_WRITE);
            expectStopped(big, 1000, GENERIC_READ);
            expectEntry(big + 1);
            expectStopped(big + 1, 1000, GENERIC_READ);
        }
    }
}

// A folder's document lists that folder's files numbered from 0, grows while
// the archive's filter reads on (producing it lets the filter read), extracts
// them as the archive's entries, and goes with the archive's document.
TEST(ArchiveFilter, FolderDocumentsGrowWithTheReadAndGoWithTheArchive) {
    ScratchDir scratch;
    std::vector<fixture::TarItem> items = SixFolders();
    std::string path = scratch.path() + "folders.tgz";
    WriteBytes(path, fixture::Gzip(fixture::BuildTar(items)));
    ArchiveDocument doc;
    doc.filter = CHKitOpenArchive(path.c_str());
    ASSERT_NE(0u, doc.filter);
    ASSERT_EQ(1u, CHKitProduce(doc.filter, 1));
    ASSERT_FALSE(doc.Status().complete);

    // The last folder, opened before the filter has reached it.
    int32_t last = CHKitFindFolder(doc.filter, "folder5");
    EXPECT_EQ(-1, last);
    for (int step = 0; step < 1000 && last < 0; step++) {
        CHKitProduce(doc.filter, 1);
        last = CHKitFindFolder(doc.filter, "/folder5/");
    }
    ASSERT_GE(last, 0);
    uint32_t folder = CHKitOpenFolder(doc.filter, (uint32_t)last, 0);
    ASSERT_NE(0u, folder);
    CHKitFilterStatus status;
    CHKitGetStatus(folder, &status);
    EXPECT_LT(status.entriesListed, 100u);
    EXPECT_EQ(0u, status.complete);
    {
        HostBed bed;
        bed.rec()->host.filterHandle = folder;
        bed.Open();
        for (int step = 0; step < 1000 && !status.complete; step++) {
            CHKitProduce(folder, 1);
            bed.Send(DEM_NEWDATA);
            CHKitGetStatus(folder, &status);
        }
        EXPECT_TRUE(doc.Status().complete);
        std::vector<int32_t> listed = bed.ListedEntries();
        ASSERT_EQ(100u, listed.size());
        for (size_t i = 0; i < listed.size(); i++) ASSERT_EQ((int32_t)i, listed[i]);
        EXPECT_TRUE(bed.rec()->flags & FLAG_SECTION_COMPLETE);
    }
    EXPECT_EQ("entry number 500.txt", EntryField(folder, 0, ARCF_NAME));
    EXPECT_EQ("folder5", EntryField(folder, 99, ARCF_PATH));
    std::string out = scratch.path() + "direct.bin", data;
    for (int16_t e : {99, 0}) {
        EXPECT_EQ(0, ExtractThroughKit(folder, e, out, &data));
        EXPECT_EQ(items[(size_t)(500 + e)].data, data);
    }
    EXPECT_NE(0, ExtractThroughKit(folder, 100, out, &data));

    // The folder tree as the kit describes it.
    ASSERT_EQ(7u, CHKitFolderCount(doc.filter));
    CHKitFolder f;
    ASSERT_EQ(0, CHKitGetFolder(doc.filter, 0, &f));
    EXPECT_EQ(-1, f.parent);
    EXPECT_EQ(6u, f.subfolders);
    EXPECT_EQ(0u, f.files);
    ASSERT_EQ(0, CHKitGetFolder(doc.filter, (uint32_t)last, &f));
    EXPECT_STREQ("folder5", f.name);
    EXPECT_EQ(100u, f.files);
    EXPECT_EQ(1u, f.parts);
    EXPECT_EQ(-1, CHKitGetFolder(doc.filter, 7, &f));
    EXPECT_EQ(0u, CHKitOpenFolder(doc.filter, 7, 0));
    // A part beyond the last is an empty, complete list.
    uint32_t beyond = CHKitOpenFolder(doc.filter, (uint32_t)last, 1);
    ASSERT_NE(0u, beyond);
    CHKitGetStatus(beyond, &status);
    EXPECT_EQ(1u, status.complete);
    EXPECT_EQ(0u, status.entriesListed);
    CHKitDestroyDocument(beyond);

    // Folder documents still open go with the archive's.
    uint32_t first = CHKitOpenFolder(doc.filter, (uint32_t)CHKitFindFolder(doc.filter, "folder0"), 0);
    ASSERT_NE(0u, first);
    EXPECT_GT(CHTotalChunks(0, first), 0u);
    CHKitDestroyDocument(doc.filter);
    doc.filter = 0;
    EXPECT_EQ(0u, CHTotalChunks(0, first));
    EXPECT_EQ(0u, CHTotalChunks(0, folder));
    EXPECT_EQ(0u, CHKitFolderCount(first));
    CHKitDestroyDocument(first);  // a handle that is gone is no harm
}

TEST(ArchiveFilter, UnknownAndDamagedFiles) {
    ScratchDir scratch;
    std::string text = scratch.path() + "plain.txt";
    WriteFileText(text, "just some text, not an archive of any kind");
    EXPECT_EQ(0u, CHKitOpenArchive(text.c_str()));
    EXPECT_EQ(0u, CHKitOpenArchive((scratch.path() + "missing.zip").c_str()));

    // A ZIP cut inside its last entry: the entries before it are listed and the
    // user is told.
    Bytes zip = fixture::BuildZip({Item("one.txt", "first entry"), Item("two.txt", BigText(), 8)});
    zip.resize(zip.size() / 2);
    std::string cut = scratch.path() + "cut.zip";
    WriteBytes(cut, zip);
    ArchiveDocument doc;
    doc.filter = CHKitOpenArchive(cut.c_str());
    ASSERT_NE(0u, doc.filter);
    doc.ProduceAll();
    CHKitFilterStatus status = doc.Status();
    EXPECT_EQ(1u, status.entriesListed);
    EXPECT_NE(nullptr, strstr(status.message, "damaged"));
    std::string out = scratch.path() + "direct.bin", data;
    EXPECT_EQ(0, ExtractThroughKit(doc.filter, 0, out, &data));
    EXPECT_EQ("first entry", data);
}
