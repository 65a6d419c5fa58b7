#include "formats/run_tree_from_familytree.h"

#include <algorithm>
#include <string>
#include <utility>

#include "tree/familytree.h"

namespace keldo {

namespace {

std::vector<RunMarker> markers_of(const familytree& tree, const phylonode* node) {
    std::vector<RunMarker> out;
    if (node->markers == nullptr) return out;
    for (const marker* m = node->markers->next; m != nullptr; m = m->next) out.push_back({tree.frame.pos_id[m->site], m->from, m->to});
    return out;
}

// Pre-order over an explicit stack: a tree may be deeper than the call stack allows.
void add_nodes(const familytree& tree, RunTree& run, const std::unordered_map<const phylonode*, double>* supports) {
    struct Pending {
        const phylonode* node;
        int parent;
    };
    std::vector<Pending> pending;
    if (tree.top.lchild != nullptr) pending.push_back({tree.top.lchild, -1});
    while (!pending.empty()) {
        const Pending p = pending.back();
        pending.pop_back();
        const int index = static_cast<int>(run.nodes.size());
        RunNode node;
        node.parent = p.parent;
        node.input = p.node->id;
        node.events = p.parent < 0 ? 0 : p.node->nmut;
        if (p.parent >= 0) node.markers = markers_of(tree, p.node);
        if (supports != nullptr) {
            const auto found = supports->find(p.node);
            if (found != supports->end()) node.support = found->second;
        }
        run.nodes.push_back(std::move(node));
        if (p.node->rchild != nullptr) pending.push_back({p.node->rchild, index});
        if (p.node->lchild != nullptr) pending.push_back({p.node->lchild, index});
    }
}

// The prefix of the inner nodes' ids: "node" (node0, node1, ...) unless a sample is named
// like such an id, then "node_", "node__", ...: an id must never read as a sample's name in
// the exchange files, where both stand in one column or one tree.
std::string inner_id_prefix(const std::vector<RunSample>& samples) {
    auto clashes = [&](const std::string& prefix) {
        return std::any_of(samples.begin(), samples.end(), [&](const RunSample& sample) {
            const std::string& name = sample.name;
            return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
                   name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
        });
    };
    std::string prefix = "node";
    while (clashes(prefix)) prefix += '_';
    return prefix;
}

}  // namespace

RunTree snapshot_run(const familytree& tree, std::vector<RunSample> samples, int reference, int root,
                     const std::unordered_map<const phylonode*, double>* supports) {
    RunTree run;
    const int columns = tree.ncol;
    run.root_row.assign(tree.frame.root_seq.get(), tree.frame.root_seq.get() + columns);
    run.ref_pos.assign(tree.frame.crs_pos.get(), tree.frame.crs_pos.get() + columns);
    run.ref_ins.assign(tree.frame.crs_ins.get(), tree.frame.crs_ins.get() + columns);
    run.reference = reference;
    run.root = root;
    add_nodes(tree, run, supports);
    int inputs = static_cast<int>(samples.size());
    for (const RunNode& node : run.nodes) inputs = std::max(inputs, node.input + 1);
    run.node_of_input.assign(inputs, -1);
    for (int i = 0; i < static_cast<int>(run.nodes.size()); ++i)
        if (run.nodes[i].input >= 0) run.node_of_input[run.nodes[i].input] = i;
    for (int i = static_cast<int>(samples.size()); i < inputs; ++i) samples.push_back({std::to_string(i), "", ""});
    run.samples = std::move(samples);
    const std::string prefix = inner_id_prefix(run.samples);
    for (std::size_t i = 0; i < run.nodes.size(); ++i) run.nodes[i].id = prefix + std::to_string(i);
    return run;
}

}  // namespace keldo
