// Everything a host of VOVAV.dll includes: the protocol's numbers, the shared
// record and blocks, and the host libraries the engine calls.
#pragma once

#include "vovav/host_libs.h"
#include "vovav/host_record.h"
#include "vovav/protocol.h"
