#include "formats/run_haplogroups.h"

#include <utility>

#include "formats/haplogroup_calls.h"
#include "formats/node_profiles.h"
#include "haplogroups/bundled_phylotree.h"
#include "haplogroups/mutation_keys.h"
#include "haplogroups/top_level.h"
#include "platform/error.h"
#include "platform/text.h"

namespace keldo {

namespace {

void require_rcrs_coordinates(const RunTree& tree) {
    const std::size_t length = ungapped_reference(reference_row(tree)).size();
    if (length == static_cast<std::size_t>(rcrs_length)) return;
    const std::string name = tree.reference >= 0 ? tree.samples[tree.reference].name : std::string("(none)");
    throw KeldoError("haplogroups need rCRS (" + std::to_string(rcrs_length) + " bases) as the reference; reference " +
                     quoted(name) + " has " + std::to_string(length));
}

// The classified inputs (every input with a node), in input order.
std::vector<int> classified_inputs(const RunTree& tree) {
    std::vector<int> inputs;
    for (int input = 0; input < static_cast<int>(tree.samples.size()); ++input)
        if (tree.node_of_input[input] >= 0) inputs.push_back(input);
    return inputs;
}

std::vector<int> nodes_of(const RunTree& tree, const std::vector<int>& inputs) {
    std::vector<int> nodes;
    nodes.reserve(inputs.size());
    for (int input : inputs) nodes.push_back(tree.node_of_input[input]);
    return nodes;
}

}  // namespace

RunHaplogroups classify_run(const RunTree& tree, RunProfiles& run_profiles) {
    require_rcrs_coordinates(tree);
    const Phylotree& phylotree = bundled_phylotree();
    const ProfileTree& profiles = run_profiles.at(IndelPlacement::three_prime);
    const std::vector<int> inputs = classified_inputs(tree);
    HaplogroupCalls calls = call_haplogroups(phylotree, profiles, nodes_of(tree, inputs));

    RunHaplogroups run;
    run.by_input.resize(tree.samples.size());
    SampleTree sample_tree;
    sample_tree.haplogroup.resize(tree.nodes.size());
    for (const RunNode& node : tree.nodes) sample_tree.parent.push_back(node.parent);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        run.by_input[inputs[i]] = std::move(calls.calls[i]);
        sample_tree.haplogroup[tree.node_of_input[inputs[i]]] = calls.ids[i];
    }

    for (const CladeName& clade : name_clades(phylotree, sample_tree)) {
        run.node_label.push_back(clade.haplogroup ? phylotree.name(*clade.haplogroup) : "");
        run.node_top.push_back(clade.haplogroup ? top_level_haplogroup(run.node_label.back()) : "");
        run.clade_samples.push_back(clade.samples);
    }
    const std::vector<SplitHaplogroup> splits = find_split_haplogroups(phylotree, sample_tree);
    for (const SplitHaplogroup& split : splits) run.split.push_back(phylotree.name(split.haplogroup));

    // The summary counts the samples only; their calls' lists of mutations are not copied.
    std::vector<std::string> names;
    std::vector<HaplogroupId> ids;
    std::vector<double> scores;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (tree.role(inputs[i]) != SampleRole::sample) continue;
        names.push_back(tree.samples[inputs[i]].name);
        ids.push_back(calls.ids[i]);
        scores.push_back(run.by_input[inputs[i]]->score);
    }
    run.summary = haplogroup_summary_lines(phylotree, names, ids, scores, splits);
    return run;
}

}  // namespace keldo
