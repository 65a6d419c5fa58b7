#pragma once

namespace keldo {

// The version of keldo, as the build gives it (the CMake project version).
const char* keldo_version();

}  // namespace keldo
