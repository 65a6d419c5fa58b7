// Runs a few short sequences made from arbitrary bytes through the whole pipeline and reads
// the written tree back (see pipeline_check.h). A wrong alignment, a difference after the
// round trip, a crash, an overrun, a leak or undefined behaviour that the sanitizers report
// is a fault.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pipeline_check.h"

using namespace keldo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = pipeline_check::check(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "pipeline: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
