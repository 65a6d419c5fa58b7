#include "sequences/partial_sequences.h"

#include <string>

#include "platform/messages.h"
#include "platform/text.h"
#include "sequences/dna_data.h"

namespace keldo {

namespace {

std::string describe(const DNAdata& store, int index) {
    std::string where = store.seqsource.size() > static_cast<std::size_t>(index) && !store.seqsource[index].empty()
                            ? quoted(store.seqsource[index]) + ": "
                            : "";
    return where + "sequence " + std::to_string(index) + " " + quoted(store.seqname[index]);
}

}  // namespace

void warn_short_or_masked(const DNAdata& store, int reference_index) {
    const auto reference_length = static_cast<std::size_t>(store.seqlen[reference_index]);
    for (int i = 0; i < store.GetNumSeq(); ++i) {
        if (i == reference_index) continue;
        const auto length = static_cast<std::size_t>(store.seqlen[i]);
        const auto unknown = static_cast<std::size_t>(store.sequnknown[i]);
        const bool is_short = 2 * length < reference_length;
        const bool is_masked = 2 * unknown > length;
        if (!is_short && !is_masked) continue;
        std::string problem = "holds " + std::to_string(length) + (length == 1 ? " letter" : " letters");
        if (is_short) problem += ", under half the reference's " + std::to_string(reference_length);
        if (is_masked) problem += (is_short ? ", and " : ", ") + std::to_string(unknown) + " of them N";
        warn(describe(store, i) + " " + problem + "; it is placed like a whole genome, its missing part read as unknown");
    }
}

}  // namespace keldo
