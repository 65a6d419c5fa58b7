#include <cstdio>

#include "formats/run_haplogroups.h"
#include "formats/tsv_field.h"
#include "formats/writers.h"

namespace {

std::string joined(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
    return text;
}

std::string four_decimals(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

}  // namespace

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
