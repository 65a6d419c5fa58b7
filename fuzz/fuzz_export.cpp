// Loads arbitrary bytes as a tree file, writes every output, loads the written tree file and
// writes them again; the two sets must be equal (see export_check.h). A difference, a crash,
// an overrun, a leak or undefined behaviour that the sanitizers report is a fault.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "export_check.h"

using namespace keldo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = export_check::check(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "export: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
