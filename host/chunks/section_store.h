// What the chunk library's extraction needs to know of a document.
#pragma once

#include <stdint.h>

#include "host/chunks/qtvch.h"

// The producer-supplied extraction callbacks of a document; false when the
// filter handle names no document.
bool KitExtractor(uint32_t filter, CHKitExtractFn* extract, CHKitStorageNameFn* storageName, void** context);

// Counts one entry written whole by the document's extraction.
void KitCountExtraction(uint32_t filter);

// Why the running extraction failed, as the filter says it in a few words;
// kept until the next extraction begins, which empties it.
void KitSetExtractionReason(const char* reason);
const char* KitExtractionReason();
