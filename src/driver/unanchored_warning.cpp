#include "driver/unanchored_warning.h"

#include <string>
#include <string_view>

#include "align/anchor_coverage.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "sequences/dna_data.h"
#include "tree/familytree.h"

namespace keldo {

namespace {

const char* likely_meaning(SequenceOrigin origin) {
    switch (origin) {
    case SequenceOrigin::reverse_complement:
        return "its reverse complement anchors well: it is likely a mitogenome given on the other strand";
    case SequenceOrigin::rotated:
        return "a rotation of it anchors well: it is likely a mitogenome that starts at another position";
    case SequenceOrigin::anchored:
        return "it anchors well against the reference alone: sequences before it (such as unrelated ones) have "
               "broken up the tree's combined sequence";
    case SequenceOrigin::unrelated:
        break;
    }
    return "neither its reverse complement nor a rotation anchors: it is likely an unrelated sequence, e.g. "
           "another species";
}

const char* quality_flag(SequenceOrigin origin) {
    switch (origin) {
    case SequenceOrigin::reverse_complement: return "reversed";
    case SequenceOrigin::rotated: return "rotated";
    case SequenceOrigin::unrelated: return "unrelated";
    case SequenceOrigin::anchored: break;
    }
    return "";
}

std::string percent(long part, long whole) { return std::to_string(whole > 0 ? 100 * part / whole : 0) + "%"; }

}  // namespace

std::string warn_if_unanchored(const familytree& tree, const DNAdata& input, int index, const char* text) {
    const int reference = input.GetNumSeq() - 2;
    if (index == reference || tree.last_anchored_letters < 0) return "";
    const std::string_view sequence = text != nullptr ? text : input.GetSeq(index);
    const int letters = anchorable_letters(sequence);
    const int anchored = tree.last_anchored_letters;
    if (letters < min_judged_letters || anchored >= min_anchored_share * letters) return "";

    AnchorCoverage coverage;
    const SequenceOrigin origin = coverage.LikelyOrigin(sequence, input.GetSeq(reference));
    if (!warnings_quiet())
        warn("sequence " + std::to_string(index) + " " + quoted(input.seqname[index]) + ": only " +
             percent(anchored, letters) + " of its " + std::to_string(letters) +
             " letters lie in seed anchors against the tree; " + likely_meaning(origin) +
             ". It is aligned and placed as given");
    return quality_flag(origin);
}

}  // namespace keldo
