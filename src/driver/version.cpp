#include "driver/version.h"

#ifndef KELDO_VERSION
#error "KELDO_VERSION is defined by the build (CMakeLists.txt)"
#endif

const char* keldo_version() { return KELDO_VERSION; }
