#include "driver/version.h"

namespace keldo {

#ifndef KELDO_VERSION
#error "KELDO_VERSION is defined by the build (CMakeLists.txt)"
#endif

const char* keldo_version() { return KELDO_VERSION; }

}  // namespace keldo
