#include "formats/haplogroup_calls.h"

#include "haplogroups/classifier.h"
#include "haplogroups/haplogroup_report.h"
#include "haplogroups/profile.h"
#include "haplogroups/top_level.h"

namespace keldo {

namespace {

std::string range_text(const MissingRange& range) {
    return range.first == range.last ? std::to_string(range.first)
                                     : std::to_string(range.first) + "-" + std::to_string(range.last);
}

}  // namespace

HaplogroupCalls call_haplogroups(const Phylotree& tree, const ProfileTree& profiles, const std::vector<int>& nodes) {
    const HaplogroupClassifier classifier(tree);
    HaplogroupCalls out;
    out.calls.reserve(nodes.size());
    out.ids.reserve(nodes.size());
    for (const int node : nodes) {
        const VariantProfile sample = profiles.profile(node);
        HaplogroupCall call = classifier.classify(SampleProfile(sample));
        SampleHaplogroup named;
        named.haplogroup = tree.name(call.haplogroup);
        named.top_level = top_level_haplogroup(named.haplogroup);
        named.score = call.score;
        named.missing = std::move(call.missing);
        named.private_found = std::move(call.private_found);
        for (const MissingRange& range : sample.missing) named.missing_ranges.push_back(range_text(range));
        out.calls.push_back(std::move(named));
        out.ids.push_back(call.haplogroup);
    }
    return out;
}

std::vector<std::string> haplogroup_summary_lines(const Phylotree& tree, const std::vector<std::string>& names,
                                                  const std::vector<HaplogroupId>& ids, const std::vector<double>& scores,
                                                  const std::vector<SplitHaplogroup>& splits) {
    std::vector<HaplogroupCall> plain;
    plain.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) plain.push_back({ids[i], scores[i], {}, {}});
    return haplogroup_summary(tree, names, plain, splits);
}

}  // namespace keldo
