/*
 * Turns UTF-8 text into another encoding by decoding a character, asking the encoder for its bytes
 * and copying them out if they fit whole. ASCII runs skip both steps, so an encoder's code page
 * has to agree with ASCII there. Undecodable input and characters the encoder refuses take the
 * same path to the replacement character. The two encoders at the end ignore their context
 * argument and keep no state.
 */
#include "host/formats/name_codec.h"

#include <string.h>

size_t DecodeUtf8Char(const char* text, size_t length, uint32_t* codePoint) {
    if (length == 0) return 0;
    const uint8_t* p = (const uint8_t*)text;
    uint8_t b = p[0];
    if (b < 0x80) {
        *codePoint = b;
        return 1;
    }
    size_t extra;
    uint32_t c, min;
    // min is the smallest value that needs this many bytes. The pair C0 AF decodes to 0x2F, below
    // 0x80, and is refused as overlong.
    if ((b & 0xE0) == 0xC0) {
        extra = 1, c = b & 0x1Fu, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2, c = b & 0x0Fu, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3, c = b & 0x07u, min = 0x10000;
    } else {
        return 0;
    }
    // Tested before the loop, which would otherwise read past the end of a cut sequence.
    if (length <= extra) return 0;
    for (size_t k = 1; k <= extra; k++) {
        if ((p[k] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (p[k] & 0x3Fu);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    *codePoint = c;
    return extra + 1;
}

size_t ConvertUtf8(const CharEncoder& encoder, const char* text, size_t length, char* out, size_t outSize,
                   uint32_t* changes) {
    uint32_t changed = 0;
    size_t written = 0;
    size_t i = 0;
    while (i < length) {
        // A run of ASCII, the whole of most names, is copied as it is.
        size_t ascii = 0;
        while (i + ascii < length && (uint8_t)text[i + ascii] < 0x80) ascii++;
        if (ascii > 0) {
            size_t room = outSize - written;
            if (ascii > room) {
                // Each ASCII character is one byte, so a cut anywhere in the run still ends on a
                // whole character.
                memcpy(out + written, text + i, room);
                written += room;
                changed |= TEXT_CUT;
                break;
            }
            memcpy(out + written, text + i, ascii);
            written += ascii;
            i += ascii;
            continue;
        }
        uint32_t c = 0;
        size_t step = DecodeUtf8Char(text + i, length - i, &c);
        char bytes[MAX_CHAR_BYTES];
        size_t n = 0;
        if (step > 0) n = c < 0x80 ? (bytes[0] = (char)c, 1) : encoder.encode(encoder.context, c, bytes);
        // One byte is passed over, so the loop moves on and decoding starts afresh at the next
        // byte.
        if (step == 0) step = 1;
        if (n == 0 || n > MAX_CHAR_BYTES) {
            bytes[0] = encoder.replacement;
            n = 1;
            changed |= TEXT_REPLACED;
        }
        if (written + n > outSize) {
            changed |= TEXT_CUT;
            break;
        }
        memcpy(out + written, bytes, n);
        written += n;
        i += step;
    }
    // Or-ed in, so one variable can gather the changes of several calls; the caller clears it
    // first.
    if (changes) *changes |= changed;
    return written;
}

// Does no range check: it relies on code points such as DecodeUtf8Char accepts. U+20AC takes the
// three-byte branch and becomes E2 82 AC.
size_t EncodeUtf8Char(void*, uint32_t c, char out[MAX_CHAR_BYTES]) {
    if (c < 0x80) {
        out[0] = (char)c;
        return 1;
    }
    if (c < 0x800) {
        out[0] = (char)(0xC0 | (c >> 6));
        out[1] = (char)(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = (char)(0xE0 | (c >> 12));
        out[1] = (char)(0x80 | ((c >> 6) & 0x3F));
        out[2] = (char)(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = (char)(0xF0 | (c >> 18));
    out[1] = (char)(0x80 | ((c >> 12) & 0x3F));
    out[2] = (char)(0x80 | ((c >> 6) & 0x3F));
    out[3] = (char)(0x80 | (c & 0x3F));
    return 4;
}

size_t EncodeLatin1Char(void*, uint32_t c, char out[MAX_CHAR_BYTES]) {
    if (c > 0xFF) return 0;
    out[0] = (char)c;
    return 1;
}
