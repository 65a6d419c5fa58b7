// Feeds arbitrary bytes to the FASTA reader as a file. Every input must either be read
// exactly as the plain model of the format reads it, or be rejected with a KeldoError
// where the model rejects it; anything else, or a crash, an overrun, a leak or undefined
// behaviour that the sanitizers report, is a fault.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fasta_reader_check.h"

using namespace keldo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One store for all inputs: it takes 130 MB, far more than a read costs.
    static DNAdata* store = new DNAdata();
    if (const char* fault = fasta_reader_check::check(*store, data, size)) {
        std::fprintf(stderr, "FASTA reader: %s\n", fault);
        std::abort();
    }
    return 0;
}
