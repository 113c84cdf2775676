// The host kit's localised-string library.
#pragma once

#include <stdint.h>

// LOGetString, which the engine imports, is declared in the public header.
#include "vovav/host_libs.h"
