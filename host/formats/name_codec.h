// UTF-8 text into the system's code page, one character at a time: a character
// the code page lacks becomes one replacement character, and a text cut to fit
// its room ends on a whole character. How a character is written in the code
// page is asked of an encoder, so that the same rules serve every code page.
#pragma once

#include <stddef.h>
#include <stdint.h>

// What a conversion had to change in a text.
enum : uint32_t {
    TEXT_REPLACED = 1,  // characters the code page lacks became the replacement character
    TEXT_CUT = 2,       // the text did not fit and was cut after its last whole character
};

enum : size_t { MAX_CHAR_BYTES = 4 };  // the longest character of any code page (UTF-8)

// Writes one character in the code page and answers its length in bytes, or 0
// when the code page cannot hold it.
typedef size_t (*EncodeCharFn)(void* context, uint32_t codePoint, char out[MAX_CHAR_BYTES]);

struct CharEncoder {
    void* context;
    EncodeCharFn encode;
    char replacement;  // a single-byte character of the code page, shown for what it lacks
};

// The character at the start of a UTF-8 text and its length in bytes; 0 for a
// byte that starts no well-formed sequence (a stray continuation byte, an
// overlong form, a surrogate, a value beyond U+10FFFF, a cut sequence).
size_t DecodeUtf8Char(const char* text, size_t length, uint32_t* codePoint);

// Converts UTF-8 text into out (outSize bytes, no terminator) and answers the
// bytes written. A byte that starts no well-formed sequence counts as one
// character the code page lacks. changes (may be null) gathers TEXT_REPLACED and
// TEXT_CUT.
size_t ConvertUtf8(const CharEncoder& encoder, const char* text, size_t length, char* out, size_t outSize,
                   uint32_t* changes);

// The UTF-8 form of a character (the encoder of a UTF-8 code page).
size_t EncodeUtf8Char(void* context, uint32_t codePoint, char out[MAX_CHAR_BYTES]);

// The Latin-1 form of a character (ISO 8859-1, which holds U+0000 to U+00FF).
size_t EncodeLatin1Char(void* context, uint32_t codePoint, char out[MAX_CHAR_BYTES]);
