// Producers: the filters that fill a document's section a bounded number of
// chunks at a time, so a host can run them in idle time.
#pragma once

#include <stdint.h>

#include "host/chunks/qtvch.h"

struct CHKitFilterStatus;

struct ChunkProducer {
    void* state;
    // Appends up to maxChunks chunks to section 0 of the document; answers how many.
    // When it has produced everything it marks the section complete itself.
    uint32_t (*produce)(void* state, uint32_t filter, uint32_t maxChunks);
    void (*status)(void* state, CHKitFilterStatus* status);
    void (*destroy)(void* state);
    uint16_t fileType;  // the host's file type of the document (1805 for OLE storages)
};

// Hands a producer to a document; the document destroys it with itself.
void KitAttachProducer(uint32_t filter, const ChunkProducer& producer);
