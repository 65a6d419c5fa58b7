#include <cstdio>

#include "formats/run_haplogroups.h"
#include "formats/tsv_field.h"
#include "formats/writers.h"
#include "haplogroups/haplogroup_report.h"

namespace keldo {

void write_haplogroups_tsv(const RunTree& tree, const RunHaplogroups& haplogroups, std::ostream& out) {
    out << "index\tsample\thaplogroup\ttop_level\tscore\tmissing\tprivate\tmissing_data\n";
    for (std::size_t input = 0; input < haplogroups.by_input.size(); ++input) {
        const auto& call = haplogroups.by_input[input];
        if (!call) continue;
        out << input << '\t' << tsv_field(tree.samples[input].name) << '\t' << call->haplogroup << '\t' << call->top_level
            << '\t' << four_decimals(call->score) << '\t' << joined(call->missing, " ") << '\t'
            << joined(call->private_found, " ") << '\t' << joined(call->missing_ranges, ",") << '\n';
    }
}

}  // namespace keldo
