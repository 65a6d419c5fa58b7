#include "haplogroups/haplogroup_report.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

#include "haplogroups/top_level.h"
#include "platform/files.h"

namespace keldo {

std::string joined(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty()) text += separator;
        text += item;
    }
    return text;
}

std::string four_decimals(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

void write_haplogroup_table(std::ostream& out, const Phylotree& tree, const std::vector<std::string>& names,
                            const std::vector<HaplogroupCall>& calls) {
    out << "index\tsample\thaplogroup\ttop_level\tscore\tmissing\tprivate\n";
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const std::string& haplogroup = tree.name(calls[i].haplogroup);
        out << i << '\t' << names[i] << '\t' << haplogroup << '\t' << top_level_haplogroup(haplogroup) << '\t'
            << four_decimals(calls[i].score) << '\t' << joined(calls[i].missing) << '\t' << joined(calls[i].private_found)
            << '\n';
    }
}

void write_haplogroup_file(const std::string& path, const Phylotree& tree, const std::vector<std::string>& names,
                           const std::vector<HaplogroupCall>& calls) {
    std::ostringstream text;
    write_haplogroup_table(text, tree, names, calls);
    const std::string bytes = text.str();
    OutputFile file(path.c_str());
    file.write(bytes.data(), bytes.size());
    file.finish();
}

std::vector<std::string> haplogroup_summary(const Phylotree& tree, const std::vector<std::string>& names,
                                            const std::vector<HaplogroupCall>& calls,
                                            const std::vector<SplitHaplogroup>& splits) {
    std::map<std::string, int> per_top_level;
    std::string low;
    int low_count = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const std::string& haplogroup = tree.name(calls[i].haplogroup);
        ++per_top_level[top_level_haplogroup(haplogroup)];
        if (calls[i].score < low_haplogroup_score) {
            ++low_count;
            low += (low.empty() ? " " : ", ") + names[i] + " " + haplogroup + " (" + four_decimals(calls[i].score) + ")";
        }
    }
    std::vector<std::pair<std::string, int>> ranked(per_top_level.begin(), per_top_level.end());
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string counts;
    for (const auto& [top_level, count] : ranked) counts += (counts.empty() ? " " : ", ") + top_level + " " + std::to_string(count);

    std::vector<std::string> lines{"haplogroups: " + std::to_string(calls.size()) + " samples classified with PhyloTree 17",
                                   "top-level haplogroups:" + counts,
                                   "score below 0.8: " + std::to_string(low_count) + " samples" + (low.empty() ? "" : ":" + low)};
    if (!splits.empty()) {
        std::string split_text;
        for (const SplitHaplogroup& split : splits)
            split_text += (split_text.empty() ? " " : ", ") + tree.name(split.haplogroup) + " (" +
                          std::to_string(split.samples) + " samples in " + std::to_string(split.clades) + " clades)";
        lines.push_back("split over several clades: " + std::to_string(splits.size()) + " haplogroups:" + split_text);
    }
    return lines;
}

}  // namespace keldo
