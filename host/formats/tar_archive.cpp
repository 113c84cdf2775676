/*
 * Reads a tar archive, plain or inside gzip, as a forward walk over its headers. The stream gives
 * both forms the same read and skip calls and counts its position in tar bytes, after any
 * decompression. On top of it the parser gathers the metadata headers that precede an entry,
 * merges them into that entry's own header, and leaves the entry's data to be skipped by the
 * following call. The stream has to be opened before the parser is set up on it, and the two share
 * one position, so whoever reads from the stream in between moves the parser too. The last
 * functions turn a parsed header into the general archive entry.
 */
#include "host/formats/tar_archive.h"

#include <string.h>

#include <vector>

#include "host/formats/cp437.h"

namespace {

enum : uint32_t {
    OFF_NAME = 0,
    LEN_NAME = 100,
    OFF_SIZE = 124,
    LEN_SIZE = 12,
    OFF_MTIME = 136,
    LEN_MTIME = 12,
    OFF_CHECKSUM = 148,
    LEN_CHECKSUM = 8,
    OFF_TYPE = 156,
    OFF_LINK = 157,
    LEN_LINK = 100,
    OFF_MAGIC = 257,
    OFF_PREFIX = 345,
    LEN_PREFIX = 155,
    // Lies inside the prefix field (bytes 345 to 499), so a block is read for one or the other, as
    // its magic decides.
    OFF_GNU_REALSIZE = 483,
    // Long names and pax records longer than this are not kept whole.
    META_LIMIT = 1 << 20,
};

// A name that fills its field has no 0 byte after it, so the length bounds the scan as well.
std::string FieldText(const uint8_t* field, uint32_t length) {
    uint32_t n = 0;
    while (n < length && field[n]) n++;
    return std::string((const char*)field, n);
}

// The sum is taken with the checksum field itself counted as spaces. Both sums are accepted
// because some old writers added the bytes as signed chars; the two differ only when a byte is
// 0x80 or more.
bool ChecksumValid(const uint8_t* b) {
    int64_t stored;
    if (!TarParseNumber(b + OFF_CHECKSUM, LEN_CHECKSUM, &stored)) return false;
    uint32_t unsignedSum = 0;
    int32_t signedSum = 0;
    for (uint32_t i = 0; i < TAR_BLOCK; i++) {
        uint8_t c = (i >= OFF_CHECKSUM && i < OFF_CHECKSUM + LEN_CHECKSUM) ? ' ' : b[i];
        unsignedSum += c;
        signedSum += (int8_t)c;
    }
    return stored == (int64_t)unsignedSum || stored == (int64_t)signedSum;
}

bool AllZero(const uint8_t* b) {
    for (uint32_t i = 0; i < TAR_BLOCK; i++)
        if (b[i]) return false;
    return true;
}

// Data fills whole blocks: with 512-byte blocks, 700 bytes take up 1024, while 512 and 0 stay as
// they are.
uint64_t Padded(uint64_t size) {
    uint64_t rest = size % TAR_BLOCK;
    return rest ? size + (TAR_BLOCK - rest) : size;
}

// Types whose header is followed by no data, whatever its size field says.
bool HasNoData(char type) { return type >= '1' && type <= '6'; }

}  // namespace

// Reads a header number in either of its two forms, told apart by the top bit of the first byte.
// False leaves value untouched.
bool TarParseNumber(const uint8_t* field, uint32_t length, int64_t* value) {
    if (length == 0) return false;
    if (field[0] & 0x80) {
        // Base-256, two's complement: 0x80 marks a positive number, 0xFF a negative one.
        bool negative = (field[0] & 0x40) != 0;
        // Starting from all ones keeps the bits above the field set for a negative number: a field
        // of FF bytes gives -1. The first byte adds only its low 6 bits, the other two being
        // marker and sign.
        uint64_t v = negative ? ~(uint64_t)0 : 0;
        v = (v << 6) | (field[0] & 0x3F);
        for (uint32_t i = 1; i < length; i++) v = (v << 8) | field[i];
        *value = (int64_t)v;
        return true;
    }
    uint32_t i = 0;
    while (i < length && (field[i] == ' ' || field[i] == 0)) i++;
    // A blank field counts as 0 and not as an error.
    if (i == length) {
        *value = 0;
        return true;
    }
    uint64_t v = 0;
    uint32_t digits = 0;
    while (i < length && field[i] >= '0' && field[i] <= '7') {
        // Keeps v below 2^60 before the next digit, so the result stays below 2^63 and never turns
        // negative in the cast.
        if (v >> 60) return false;
        v = v * 8 + (uint64_t)(field[i] - '0');
        i++;
        digits++;
    }
    if (digits == 0) return false;
    while (i < length && (field[i] == ' ' || field[i] == 0)) i++;
    // Only spaces and 0 bytes may follow the digits; "12x" is refused, not read as 10.
    if (i != length) return false;
    *value = (int64_t)v;
    return true;
}

// The length comes first because the other two tests read a whole block.
bool TarLooksLikeHeader(const uint8_t* block, uint32_t length) {
    return length >= TAR_BLOCK && !AllZero(block) && ChecksumValid(block);
}

// --- The stream.

void TarStreamOpen(TarStream* s, const ByteSource& source, bool gzip) {
    s->source = source;
    s->gzip = gzip ? GzipOpen(source) : nullptr;
    s->position = 0;
    s->truncated = false;
    s->corrupt = false;
}

void TarStreamClose(TarStream* s) {
    GzipClose(s->gzip);
    s->gzip = nullptr;
}

// Goes back to the first tar byte and clears the truncated and corrupt marks. A parser on this
// stream keeps its old state and needs TarParserInit again.
void TarStreamRewind(TarStream* s) {
    // Noted before the close, which sets the pointer to null.
    bool gzip = s->gzip != nullptr;
    TarStreamClose(s);
    TarStreamOpen(s, s->source, gzip);
}

// The marks are only ever raised here, so an error seen once stays until the stream is opened
// again.
static void NoteGzipState(TarStream* s) {
    GzipState state = GzipStateOf(s->gzip);
    if (state == GZIP_TRUNCATED) s->truncated = true;
    if (state == GZIP_CORRUPT) s->corrupt = true;
}

// Answers fewer than n bytes only when the data ends or fails. For a plain source a short read
// sets no mark, so the caller has to compare the count.
uint32_t TarStreamRead(TarStream* s, void* dest, uint32_t n) {
    uint32_t got;
    if (s->gzip) {
        got = GzipRead(s->gzip, dest, n);
        NoteGzipState(s);
    } else {
        uint8_t* out = (uint8_t*)dest;
        got = 0;
        while (got < n && s->position + got < s->source.size) {
            uint64_t left = s->source.size - (s->position + got);
            uint32_t want = n - got;
            if (want > left) want = (uint32_t)left;
            uint32_t r = s->source.readAt(s->source.context, s->position + got, out + got, want);
            // An answer of 0 or of more than was asked for counts as a failed read and is not
            // added to the total.
            if (r == 0 || r > want) break;
            got += r;
        }
    }
    s->position += got;
    return got;
}

// A plain source is not read at all, only the position moves, while gzip data has to be unpacked
// to be passed over. A skip that falls short marks the stream truncated.
uint64_t TarStreamSkip(TarStream* s, uint64_t n) {
    uint64_t done;
    if (s->gzip) {
        done = GzipSkip(s->gzip, n);
        NoteGzipState(s);
    } else {
        uint64_t left = s->position < s->source.size ? s->source.size - s->position : 0;
        done = n < left ? n : left;
    }
    s->position += done;
    if (done < n) s->truncated = true;
    return done;
}

// Counts in the bytes of the source, so for gzip it differs from position, which counts unpacked
// bytes.
uint64_t TarStreamSourcePosition(const TarStream* s) {
    return s->gzip ? GzipInputPosition(s->gzip) : s->position;
}

// --- The parser.

static void ClearChain(TarParser* p) {
    // A chain is the run of metadata headers before an entry together with the entry's own header.
    // What it gathered holds for that one entry, and would otherwise rename or resize the next.
    p->inChain = false;
    p->hasLongName = p->hasLongLink = p->hasPaxPath = p->hasPaxLink = false;
    p->hasPaxSize = p->hasPaxMtime = p->paxSparse = p->hasPaxRealSize = false;
    p->longName.clear();
    p->longLink.clear();
    p->paxPath.clear();
    p->paxLink.clear();
    p->paxSize = p->paxRealSize = 0;
    p->paxMtime = 0;
}

void TarParserInit(TarParser* p, TarStream* stream) {
    p->stream = stream;
    p->pendingSkip = 0;
    p->ended = false;
    p->damaged = false;
    p->chainStart = 0;
    ClearChain(p);
}

namespace {

// Reads a metadata header's data (a long name or pax records), keeping at most
// META_LIMIT bytes; false when the stream ends inside it.
bool ReadMetaData(TarParser* p, uint64_t size, std::string* out) {
    // The part beyond the limit is skipped with the padding, so the stream still ends up at the
    // next header. For 30 bytes of data, 30 are kept and 482 skipped.
    uint64_t keep = size < (uint64_t)META_LIMIT ? size : (uint64_t)META_LIMIT;
    out->resize((size_t)keep);
    if (keep && TarStreamRead(p->stream, &(*out)[0], (uint32_t)keep) != keep) return false;
    uint64_t rest = Padded(size) - keep;
    return TarStreamSkip(p->stream, rest) == rest;
}

std::string TrimNuls(const std::string& s) {
    size_t n = s.find('\0');
    return n == std::string::npos ? s : s.substr(0, n);
}

bool ParseDecimal(const std::string& text, uint64_t* value) {
    if (text.empty()) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        // Leaves room for any last digit, so v * 10 + 9 cannot overflow; the few highest 64-bit
        // values are refused with it.
        if (v > (UINT64_MAX - 9) / 10) return false;
        v = v * 10 + (uint64_t)(c - '0');
    }
    *value = v;
    return true;
}

// A pax time: decimal seconds, maybe negative, maybe with a fraction (dropped
// towards the past).
bool ParsePaxTime(const std::string& text, int64_t* value) {
    // "1.5" gives 1 and "-1.5" gives -2, whereas "-1.0" stays -1 because its fraction is zero.
    // ".5" is refused for want of a whole part.
    bool negative = !text.empty() && text[0] == '-';
    std::string digits = text.substr(negative ? 1 : 0);
    size_t dot = digits.find('.');
    std::string whole = digits.substr(0, dot);
    bool fraction = false;
    if (dot != std::string::npos)
        for (size_t i = dot + 1; i < digits.size(); i++) {
            if (digits[i] < '0' || digits[i] > '9') return false;
            if (digits[i] != '0') fraction = true;
        }
    uint64_t v;
    if (!ParseDecimal(whole, &v) || v > ((uint64_t)1 << 62)) return false;
    *value = negative ? -(int64_t)v - (fraction ? 1 : 0) : (int64_t)v;
    return true;
}

// Each record is "length key=value" and a newline, the length counting the whole record, its own
// digits included: "12 path=abc" and its newline are 12 bytes. A malformed record ends the
// reading, but those before it stay in force. When a key comes twice, the later one wins.
void ApplyPaxRecords(TarParser* p, const std::string& data) {
    size_t pos = 0;
    while (pos < data.size()) {
        size_t space = data.find(' ', pos);
        if (space == std::string::npos) return;
        uint64_t length;
        if (!ParseDecimal(data.substr(pos, space - pos), &length) || length > data.size() - pos ||
            length < space - pos + 3)
            return;
        std::string record = data.substr(space + 1, (size_t)length - (space - pos) - 1);
        pos += (size_t)length;
        if (record.empty() || record.back() != '\n') return;
        record.pop_back();
        size_t eq = record.find('=');
        if (eq == std::string::npos) continue;
        std::string key = record.substr(0, eq), value = record.substr(eq + 1);
        uint64_t number;
        // Both keys set the same field, so the one that stands later in the data gives the path.
        if (key == "path" || key == "GNU.sparse.name") {
            p->hasPaxPath = true;
            p->paxPath = value;
        } else if (key == "linkpath") {
            p->hasPaxLink = true;
            p->paxLink = value;
        } else if (key == "size" && ParseDecimal(value, &number)) {
            p->hasPaxSize = true;
            p->paxSize = number;
        } else if (key == "mtime") {
            // An unreadable time clears the flag, and the header's own mtime field is used.
            p->hasPaxMtime = ParsePaxTime(value, &p->paxMtime);
        } else if ((key == "GNU.sparse.realsize" || key == "GNU.sparse.size") && ParseDecimal(value, &number)) {
            p->paxSparse = true;
            p->hasPaxRealSize = true;
            p->paxRealSize = number;
        } else if (key.compare(0, 11, "GNU.sparse.") == 0) {
            p->paxSparse = true;
        }
    }
}

}  // namespace

// Answers the next entry, the end, or a pause when the budget is spent. The skip it leaves pending
// counts from dataOffset, so a caller that reads the entry's data from the stream must lower
// pendingSkip by as much. Once ended is set, each later call answers the end at once; damaged
// tells whether the end was a proper one.
TarNextResult TarNext(TarParser* p, TarEntryHeader* h, uint64_t* budget) {
    if (p->ended) return TAR_NEXT_END;
    uint8_t block[TAR_BLOCK];
    for (;;) {
        if (p->pendingSkip > 0) {
            uint64_t want = p->pendingSkip;
            // Only gzip skips are charged, as a plain skip costs no reading. With 1000 bytes
            // pending and a budget of 400, 400 are skipped, 600 stay pending and the call pauses;
            // calling again with a new budget goes on from there.
            if (p->stream->gzip && want > *budget) want = *budget;
            if (want == 0) return TAR_NEXT_PAUSED;
            uint64_t done = TarStreamSkip(p->stream, want);
            p->pendingSkip -= done;
            if (p->stream->gzip) *budget -= done < *budget ? done : *budget;
            // The data stopped inside an entry that an earlier call already handed out.
            if (done < want) {
                p->damaged = true;
                p->ended = true;
                return TAR_NEXT_END;
            }
            if (p->pendingSkip > 0) return TAR_NEXT_PAUSED;
        }
        uint64_t offset = p->stream->position;
        uint32_t got = TarStreamRead(p->stream, block, TAR_BLOCK);
        if (got < TAR_BLOCK) {
            // The end of the data right at a block boundary, outside an
            // entry's header chain, ends a tar without its end blocks.
            // A cut inside the end blocks loses nothing.
            p->ended = true;
            bool zeros = true;
            for (uint32_t i = 0; i < got; i++) zeros = zeros && block[i] == 0;
            // An open chain means that metadata was read but the entry it describes never came.
            if (!zeros || p->inChain || p->stream->truncated || p->stream->corrupt) p->damaged = true;
            return TAR_NEXT_END;
        }
        // One zero block is enough for the end; what follows it is not read.
        if (AllZero(block)) {
            p->ended = true;
            if (p->inChain) p->damaged = true;
            return TAR_NEXT_END;
        }
        if (!ChecksumValid(block)) {
            p->ended = true;
            p->damaged = true;
            return TAR_NEXT_END;
        }
        char type = (char)block[OFF_TYPE];
        // Global pax headers ('g') describe the archive, not the entry behind them.
        if (!p->inChain && type != 'g') {
            // The chain's first header gives the entry's offset, so parsing from there finds its
            // long name or pax records again.
            p->inChain = true;
            p->chainStart = offset;
        }
        int64_t size = 0;
        // Without a usable size the next header cannot be found, so the walk ends here.
        if (!TarParseNumber(block + OFF_SIZE, LEN_SIZE, &size) || size < 0) {
            p->ended = true;
            p->damaged = true;
            return TAR_NEXT_END;
        }
        // A global header's data is read only to get past it; none of its records are applied.
        if (type == 'L' || type == 'K' || type == 'x' || type == 'g') {
            std::string data;
            if (!ReadMetaData(p, (uint64_t)size, &data)) {
                p->ended = true;
                p->damaged = true;
                return TAR_NEXT_END;
            }
            if (type == 'L') {
                p->hasLongName = true;
                p->longName = TrimNuls(data);
            } else if (type == 'K') {
                p->hasLongLink = true;
                p->longLink = TrimNuls(data);
            } else if (type == 'x') {
                ApplyPaxRecords(p, data);
            }
            continue;
        }

        // The entry's own header.
        h->type = type;
        h->headerOffset = p->chainStart;
        // GNU headers have spaces after "ustar" and use the prefix area for other fields, so the
        // prefix is joined on only when the magic ends in a 0 byte.
        bool posix = memcmp(block + OFF_MAGIC, "ustar\0", 6) == 0;
        std::string name = FieldText(block + OFF_NAME, LEN_NAME);
        if (posix && block[OFF_PREFIX]) name = FieldText(block + OFF_PREFIX, LEN_PREFIX) + "/" + name;
        // The later line wins: a pax path goes before a GNU long name, and that before the
        // header's own field.
        if (p->hasLongName) name = p->longName;
        if (p->hasPaxPath) name = p->paxPath;
        h->path = name;
        h->linkTarget = FieldText(block + OFF_LINK, LEN_LINK);
        if (p->hasLongLink) h->linkTarget = p->longLink;
        if (p->hasPaxLink) h->linkTarget = p->paxLink;
        // A pax size stands in for sizes the octal field cannot hold: its 11 digits end just below
        // 8 GiB.
        uint64_t dataSize = p->hasPaxSize ? p->paxSize : (uint64_t)size;
        if (HasNoData(type)) dataSize = 0;
        h->size = dataSize;
        // size is what the archive holds and decides the skip; fileSize is the length of the file
        // once its holes are filled in. They differ only for sparse entries.
        h->fileSize = dataSize;
        h->sparse = type == 'S' || p->paxSparse;
        if (type == 'S') {
            int64_t real;
            if (!posix && TarParseNumber(block + OFF_GNU_REALSIZE, 12, &real) && real >= 0) h->fileSize = (uint64_t)real;
        }
        if (p->hasPaxRealSize) h->fileSize = p->paxRealSize;
        int64_t mtime = 0;
        // An unreadable time becomes 0 and the walk goes on, since nothing else depends on it.
        if (!TarParseNumber(block + OFF_MTIME, LEN_MTIME, &mtime)) mtime = 0;
        h->mtime = p->hasPaxMtime ? p->paxMtime : mtime;
        h->dataOffset = p->stream->position;
        p->pendingSkip = Padded(dataSize);
        // Comes last, as the fields above are still taken from the chain.
        ClearChain(p);
        return TAR_NEXT_ENTRY;
    }
}

// A trailing slash makes a directory only of types '0' and 0, the way old archives mark one; other
// types not listed stay files.
EntryKind TarEntryKind(const TarEntryHeader& h) {
    switch (h.type) {
    case '1':
    case '2':
        return ENTRY_LINK;
    case '3':
    case '4':
    case '6':
    case 'V':
        return ENTRY_SPECIAL;
    case '5':
    case 'D':
        return ENTRY_DIRECTORY;
    default:
        // Regular files, and types unknown to the kit, which hold data as files do.
        if (!h.path.empty() && h.path.back() == '/' && (h.type == '0' || h.type == 0)) return ENTRY_DIRECTORY;
        return ENTRY_FILE;
    }
}

void TarDescribeEntry(const TarEntryHeader& h, bool compressed, const LocalTimeConverter& local, ArchiveEntry* e) {
    ResetEntry(e);
    e->path = h.path;
    // Names carry no reliable encoding, so bytes that are not valid UTF-8 are taken as Latin-1, in
    // which every byte is a character.
    e->pathKind = IsValidUtf8(h.path.data(), h.path.size()) ? TEXT_UTF8 : TEXT_LATIN1;
    DosDateTime d = DosFromUnixTime(h.mtime, local);
    e->dosDate = d.date;
    e->dosTime = d.time;
    e->size = h.fileSize;
    e->code = compressed ? ENTRY_CODE_DEFLATED : ENTRY_CODE_STORED;
    e->kind = TarEntryKind(h);
    if (e->kind == ENTRY_LINK) {
        e->text = (h.type == '2' ? "-> " : "link to ") + h.linkTarget;
        e->textKind = IsValidUtf8(h.linkTarget.data(), h.linkTarget.size()) ? TEXT_UTF8 : TEXT_LATIN1;
    }
    // These lines override the code and size set above for all entries, so they have to follow
    // them.
    if (e->kind == ENTRY_DIRECTORY) e->code = ENTRY_CODE_FOLDER;
    if (e->kind == ENTRY_LINK || e->kind == ENTRY_SPECIAL) e->code = ENTRY_CODE_OTHER;
    if (e->kind != ENTRY_FILE) e->size = 0;
    // The data of a sparse entry is not the plain file, and type 'M' holds only the continuation
    // of a file begun on another volume.
    e->unsupported = e->kind == ENTRY_FILE && (h.sparse || h.type == 'M');
}
