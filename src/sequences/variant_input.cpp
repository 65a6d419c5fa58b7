#include "sequences/variant_input.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/text.h"
#include "sequences/dna_data.h"

namespace keldo {

ReferenceSequence read_reference_sequence(const std::string& path) {
    DNAdata store;
    const int count = store.SequenceFileOpen(path.c_str());
    if (count != 1)
        throw KeldoError("the reference file " + quoted(path) + " holds " + std::to_string(count) +
                         " sequences; it must hold exactly one");
    std::string header = store.seqname[0];
    if (!header.empty() && header[0] == '>') header.erase(0, 1);
    return {header.substr(0, header.find_first_of(" \t")), store.GetSeq(0)};
}

// Appends sequences under the names a variant file gives them, stored as a FASTA header of
// that name would be: '>' and the name, cut to the length a header keeps.
void add_named_sequences(DNAdata& store, const std::string& path,
                         const std::vector<std::pair<std::string, std::string>>& sequences) {
    for (const auto& [name, text] : sequences) {
        const std::string header = (">" + name).substr(0, DNAdata::name_width - 1);
        store.AddSequence(text.c_str(), header.c_str());
        store.seqsource.back() = path;
    }
}

}  // namespace keldo
