#include "view/auspice_json.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "view/palette.h"
#include "view/text_escape.h"
#include "view/write_file.h"

namespace keldo {

namespace {

// The haplogroup each node shows as its colouring: a sample's call, else the label of the
// nearest clade start at or above the node ("" when none).
std::vector<std::string> haplogroup_of_each(const TreeView& view) {
    std::vector<std::string> haplogroups(view.nodes.size());
    for (size_t i = 0; i < view.nodes.size(); ++i) {
        const ViewNode& node = view.nodes[i];
        if (node.details && !node.details->haplogroup.empty()) haplogroups[i] = node.details->haplogroup;
        else if (!node.haplogroup.empty()) haplogroups[i] = node.haplogroup;
        else if (node.parent >= 0) haplogroups[i] = haplogroups[node.parent];
    }
    return haplogroups;
}

// Names Auspice can key nodes by: sample names as they are, inner nodes "node<index>" with
// "_" added while the name is taken by a sample.
std::vector<std::string> unique_names(const TreeView& view) {
    std::set<std::string> taken;
    for (const ViewNode& node : view.nodes)
        if (node.is_sample) taken.insert(node.name);
    std::vector<std::string> names(view.nodes.size());
    for (size_t i = 0; i < view.nodes.size(); ++i) {
        if (view.nodes[i].is_sample) {
            names[i] = view.nodes[i].name;
            continue;
        }
        std::string name = "node" + std::to_string(i);
        while (taken.contains(name)) name += '_';
        taken.insert(name);
        names[i] = name;
    }
    return names;
}

bool has_support(const TreeView& view) {
    for (const ViewNode& node : view.nodes)
        if (node.support && std::isfinite(*node.support)) return true;
    return false;
}

bool has_ages(const TreeView& view) {
    for (const ViewNode& node : view.nodes)
        if (node.age) return true;
    return false;
}

std::string number_text(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

void write_meta(const TreeView& view, int genome_length, bool support, bool ages, std::ostream& out) {
    out << "\"meta\":{\"title\":" << json_string(view.title.empty() ? "keldo tree" : view.title)
        // The schema asks for the date of the data; a run knows none, and X is its "unknown"
        // (today's date would make two runs of the same input differ).
        << ",\"updated\":\"XXXX-XX-XX\",\"panels\":[\"tree\"]"
        << ",\"colorings\":[{\"key\":\"haplogroup\",\"title\":\"Haplogroup\",\"type\":\"categorical\"}"
        << ",{\"key\":\"top_haplogroup\",\"title\":\"Top-level haplogroup\",\"type\":\"categorical\",\"scale\":[";
    bool first = true;
    for (const auto& [group, colour] : colours_by_group(view)) {
        out << (first ? "" : ",") << '[' << json_string(group) << ',' << json_string(colour) << ']';
        first = false;
    }
    out << "]}";
    if (support) out << ",{\"key\":\"support\",\"title\":\"Branch support\",\"type\":\"continuous\"}";
    if (ages) out << ",{\"key\":\"age\",\"title\":\"Clade age (years)\",\"type\":\"continuous\"}";
    out << "],\"filters\":[\"top_haplogroup\",\"haplogroup\"]"
        << ",\"display_defaults\":{\"color_by\":\"top_haplogroup\",\"distance_measure\":\"div\"}"
        << ",\"genome_annotations\":{\"nuc\":{\"start\":1,\"end\":" << genome_length
        << ",\"strand\":\"+\",\"type\":\"source\"}}}";
}

// One node's own members, up to the place of its children.
void write_node(const TreeView& view, size_t i, const std::string& name, int div, const std::string& haplogroup,
                std::ostream& out) {
    const ViewNode& node = view.nodes[i];
    out << "{\"name\":" << json_string(name) << ",\"node_attrs\":{\"div\":" << div;
    if (!haplogroup.empty()) out << ",\"haplogroup\":{\"value\":" << json_string(haplogroup) << '}';
    // Only groups with a colour of their own: a joined inner clade (L1'2'3'4'5'6) is no group.
    if (!colour_of_group(node.top_haplogroup).empty())
        out << ",\"top_haplogroup\":{\"value\":" << json_string(node.top_haplogroup) << '}';
    if (node.support && std::isfinite(*node.support)) out << ",\"support\":{\"value\":" << number_text(*node.support) << '}';
    // Auspice shows a continuous attribute's confidence as its interval on hover. The ages are
    // not num_date: a time tree needs a date on every node, and samples carry none.
    if (node.age)
        out << ",\"age\":{\"value\":" << std::lround(node.age->years) << ",\"confidence\":[" << std::lround(node.age->low)
            << ',' << std::lround(node.age->high) << "]}";
    out << "},\"branch_attrs\":{";
    if (!node.haplogroup.empty() && !node.is_sample) out << "\"labels\":{\"clade\":" << json_string(node.haplogroup) << "},";
    out << "\"mutations\":{\"nuc\":[";
    for (size_t k = 0; k < node.mutations.size(); ++k) out << (k == 0 ? "" : ",") << json_string(node.mutations[k]);
    out << "]}}";
}

}  // namespace

void write_auspice_json(const TreeView& view, int genome_length, std::ostream& out) {
    check_tree_view(view);
    out << "{\"version\":\"v2\",";
    write_meta(view, genome_length, has_support(view), has_ages(view), out);
    out << ",\"tree\":";
    if (view.nodes.empty()) {
        out << "{\"name\":\"root\"}}\n";
        return;
    }
    const auto children = children_of(view);
    const auto names = unique_names(view);
    const auto haplogroups = haplogroup_of_each(view);
    std::vector<int> div(view.nodes.size(), 0);
    // Pre-order: the open nodes form the path from the root to the previous node; each node
    // closes the open nodes that are not its parent before it is written.
    std::vector<int> open;
    for (size_t i = 0; i < view.nodes.size(); ++i) {
        const int parent = view.nodes[i].parent;
        while (!open.empty() && open.back() != parent) {
            out << "]}";
            open.pop_back();
        }
        if (parent >= 0) {
            div[i] = div[parent] + view.nodes[i].length;
            if (children[parent].front() != static_cast<int>(i)) out << ',';
        }
        out << '\n';
        write_node(view, i, names[i], div[i], haplogroups[i], out);
        if (children[i].empty()) {
            out << '}';
        } else {
            out << ",\"children\":[";
            open.push_back(static_cast<int>(i));
        }
    }
    for (; !open.empty(); open.pop_back()) out << "]}";
    out << "}\n";
}

void write_auspice_json(const TreeView& view, int genome_length, const std::string& path) {
    write_file(path, [&](std::ostream& out) { write_auspice_json(view, genome_length, out); });
}

}  // namespace keldo
