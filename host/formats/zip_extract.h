// Extracting one ZIP entry: stored or deflated data, its CRC-32 checked.
#pragma once

#include <stdint.h>

#include "host/formats/archive_extract.h"
#include "host/formats/archive_source.h"
#include "host/formats/zip_archive.h"

// Writes the entry's data to the sink, and once it is whole the entry's time;
// answers EXTRACT_OK, EXTRACT_DAMAGED (checksum or length mismatch, truncated
// or corrupt data, missing local header; the sink is told which) or
// EXTRACT_FAILED (not extractable, stopped, or a write failed).
uint16_t ZipExtract(SourceWindow* w, const ZipHeader& h, const ExtractSink& sink, const ExtractProgress& progress);
