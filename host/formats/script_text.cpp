#include "host/formats/script_text.h"

namespace {

void Octal(std::string* out, unsigned char b) {
    out->push_back('\\');
    out->push_back((char)('0' + ((b >> 6) & 7)));
    out->push_back((char)('0' + ((b >> 3) & 7)));
    out->push_back((char)('0' + (b & 7)));
}

// The usual short escape of a control character, or 0 for none.
char ShortEscape(unsigned char b) {
    switch (b) {
    case '\a': return 'a';
    case '\b': return 'b';
    case '\t': return 't';
    case '\n': return 'n';
    case '\v': return 'v';
    case '\f': return 'f';
    case '\r': return 'r';
    default: return 0;
    }
}

// A byte that is written as it is wherever it stands; 0xC2 may begin a C1
// control and is left to the byte-by-byte rules.
bool StandsForItself(unsigned char b, bool utf8, bool backslashes) {
    return b >= 0x20 && b != 0x7F && !(b == '\\' && backslashes) && !(utf8 && b == 0xC2);
}

}  // namespace

void AppendEscaped(std::string* out, const char* text, size_t length, bool utf8, bool backslashes) {
    for (size_t i = 0; i < length; i++) {
        // A run of bytes that stand for themselves goes in at once: most text
        // is all of them.
        size_t run = i;
        while (run < length && StandsForItself((unsigned char)text[run], utf8, backslashes)) run++;
        if (run > i) {
            out->append(text + i, run - i);
            i = run;
            if (i == length) break;
        }
        unsigned char b = (unsigned char)text[i];
        if (b < 0x20 || b == 0x7F) {
            if (char s = ShortEscape(b)) {
                out->push_back('\\');
                out->push_back(s);
            } else {
                Octal(out, b);
            }
        } else if (b == '\\' && backslashes) {
            *out += "\\\\";
        } else if (utf8 && b == 0xC2 && i + 1 < length && (unsigned char)text[i + 1] >= 0x80 &&
                   (unsigned char)text[i + 1] <= 0x9F) {
            // A C1 control: CSI (U+009B) alone starts a terminal command.
            Octal(out, b);
            Octal(out, (unsigned char)text[++i]);
        } else {
            out->push_back((char)b);
        }
    }
}

std::string EscapeControls(const std::string& text, bool utf8, bool backslashes) {
    std::string out;
    out.reserve(text.size());
    AppendEscaped(&out, text.data(), text.size(), utf8, backslashes);
    return out;
}
