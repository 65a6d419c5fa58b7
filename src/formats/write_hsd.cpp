#include "formats/node_profiles.h"
#include "variants/phylotree_notation.h"
#include "formats/run_haplogroups.h"
#include "formats/tsv_field.h"
#include "formats/writers.h"

namespace keldo {

// HaploGrep reads SampleID, Range, Haplogroup and one polymorphism per column; it accepts an
// empty or "?" haplogroup column and classifies the sample itself. The reference and the
// root are written too, so that every input sequence can be classified.
void write_hsd(const RunTree& tree, RunProfiles& run_profiles, std::ostream& out, const RunHaplogroups* haplogroups) {
    const ProfileTree& profiles = run_profiles.at(IndelPlacement::three_prime);
    const int length = static_cast<int>(ungapped_reference(reference_row(tree)).size());
    out << "SampleID\tRange\tHaplogroup\tPolymorphisms\n";
    for (int input = 0; input < static_cast<int>(tree.samples.size()); ++input) {
        const int node = tree.node_of_input[input];
        if (node < 0) continue;
        const VariantProfile profile = profiles.profile(node);
        const bool called = haplogroups != nullptr && haplogroups->by_input[input].has_value();
        out << tsv_field(tree.samples[input].name) << '\t' << covered_range(profile.missing, length) << '\t'
            << (called ? haplogroups->by_input[input]->haplogroup : std::string("?"));
        for (const Difference& d : profile.differences)
            for (const std::string& token : per_position_tokens(d)) out << '\t' << token;
        out << '\n';
    }
}

void write_hsd(const RunTree& tree, std::ostream& out) {
    RunProfiles profiles(tree);
    write_hsd(tree, profiles, out);
}

}  // namespace keldo
