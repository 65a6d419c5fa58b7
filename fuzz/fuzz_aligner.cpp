// Feeds two sequences made from arbitrary bytes to the anchored aligner and checks the edit
// script it returns (see aligner_check.h). A broken script, a crash, an overrun, a leak or
// undefined behaviour that the sanitizers report is a fault.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "aligner_check.h"

using namespace keldo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One aligner for all inputs: its matrices are allocated once, as in the program.
    static LaganAlignment* aligner = new LaganAlignment();
    const std::string fault = aligner_check::check(*aligner, data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "aligner: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
