// Writes the tree view's two pictures (KELDO_tree.html, KELDO_tree.svg) of a random tree of
// any size with haplogroup-like labels, for the page benchmark (bench/view_page.sh): keldo
// itself draws the pictures of real runs (--html, --svg), this shows how the page copes with
// trees larger than a run holds, such as 50,000 leaves.
//
//   view_pages --random <leaves> <output folder> [<svg row limit>]
//   view_pages --random-dated ...   the same tree, its root and labelled clades dated as --ages
//                                   dates a run's clades, for the page's time axis
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "formats/output_names.h"
#include "platform/error.h"
#include "view/html_view.h"
#include "view/svg_view.h"

using namespace keldo;

namespace {

void label_clades(TreeView& view);

// A random binary tree: each new leaf splits a random existing leaf. Branches carry 0 to 8
// mutations; the names look like sample names.
TreeView random_view(int leaves) {
    std::mt19937 random(16);
    std::vector<std::vector<int>> children(1);
    std::vector<int> tips{0};
    while (static_cast<int>(tips.size()) < leaves) {
        const size_t pick = random() % tips.size();
        const int tip = tips[pick];
        const int a = static_cast<int>(children.size()), b = a + 1;
        children.resize(children.size() + 2);
        children[tip] = {a, b};
        tips[pick] = a;
        tips.push_back(b);
    }
    TreeView view;
    view.title = "random tree of " + std::to_string(leaves) + " leaves";
    std::vector<std::pair<int, int>> stack{{0, -1}};
    int named = 0;
    while (!stack.empty()) {
        const auto [node, parent] = stack.back();
        stack.pop_back();
        ViewNode entry;
        entry.parent = parent;
        entry.length = parent < 0 ? 0 : static_cast<int>(random() % 9);
        for (int k = 0; k < entry.length; ++k) entry.mutations.push_back("A" + std::to_string(1 + random() % 16569) + "G");
        if (children[node].empty()) {
            entry.is_sample = true;
            entry.name = "R" + std::to_string(100000 + named++);
        }
        const int self = static_cast<int>(view.nodes.size());
        view.nodes.push_back(std::move(entry));
        for (auto child = children[node].rbegin(); child != children[node].rend(); ++child) stack.push_back({*child, self});
    }
    label_clades(view);
    return view;
}

// Haplogroup-like labels for a random tree: the largest clades of at most a sixth of the
// leaves get top-level letters, clades of at most a fortieth inside them numbered sub-labels;
// samples get details as a classifier would report them.
void label_clades(TreeView& view) {
    const size_t count = view.nodes.size();
    std::vector<int> leaves(count, 0);
    for (size_t i = count; i-- > 0;) {
        if (view.nodes[i].is_sample) leaves[i] += 1;
        if (i > 0) leaves[view.nodes[i].parent] += leaves[i];
    }
    const int top_size = std::max(2, leaves[0] / 6), sub_size = std::max(2, leaves[0] / 40);
    int groups = 0;
    std::vector<int> subs(count, 0);
    std::vector<std::string> label(count);
    for (size_t i = 1; i < count; ++i) {
        ViewNode& node = view.nodes[i];
        const ViewNode& parent = view.nodes[node.parent];
        node.top_haplogroup = parent.top_haplogroup;
        label[i] = label[node.parent];
        if (node.is_sample) continue;
        if (parent.top_haplogroup.empty() && leaves[i] <= top_size) {
            node.top_haplogroup = node.haplogroup = std::string(1, static_cast<char>('A' + groups++ % 26));
            label[i] = node.haplogroup;
        } else if (!parent.top_haplogroup.empty() && leaves[node.parent] > sub_size && leaves[i] <= sub_size) {
            const int top = static_cast<int>(std::find_if(view.nodes.begin(), view.nodes.end(), [&](const ViewNode& n) {
                                                 return n.haplogroup == node.top_haplogroup;
                                             }) - view.nodes.begin());
            node.haplogroup = node.top_haplogroup + std::to_string(++subs[top]);
            label[i] = node.haplogroup;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        ViewNode& node = view.nodes[i];
        if (!node.is_sample) continue;
        SampleDetails details;
        details.haplogroup = label[i];
        details.score = 0.8 + 0.2 * static_cast<double>(i % 11) / 10;
        details.private_mutations = node.mutations;
        if (i % 7 == 0) details.missing_ranges = {"3107", "16182-16193"};
        node.details = details;
    }
}

// Ages as a clock would give them: the mean events from the clade down to its leaves, 2,560
// years each, the interval a fifth either side.
void date_clades(TreeView& view) {
    const size_t count = view.nodes.size();
    std::vector<double> leaves(count, 0), path_sum(count, 0);   // leaves below, sum of their paths
    for (size_t i = count; i-- > 0;) {
        if (view.nodes[i].is_sample) leaves[i] = 1;
        if (i == 0) break;
        const int parent = view.nodes[i].parent;
        leaves[parent] += leaves[i];
        path_sum[parent] += path_sum[i] + leaves[i] * view.nodes[i].length;
    }
    for (size_t i = 0; i < count; ++i) {
        ViewNode& node = view.nodes[i];
        if (node.is_sample || (i > 0 && node.haplogroup.empty()) || leaves[i] == 0) continue;
        const double years = path_sum[i] / leaves[i] * 2560;
        node.age = AgeEstimate{years, years * 0.8, years * 1.2};
    }
}

void write_pages(const TreeView& view, const char* folder, const SvgOptions& options) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path dir(folder);
    write_html_view(view, (dir / html_view_file_name).string());
    write_svg_view(view, (dir / svg_view_file_name).string(), options);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "";
    if ((argc != 4 && argc != 5) || (kind != "--random" && kind != "--random-dated")) {
        std::fputs("usage: view_pages --random|--random-dated <leaves> <output folder> [<svg row limit>]\n", stderr);
        return 2;
    }
    try {
        const SvgOptions options{.collapse_to_rows = argc == 5 ? std::atoi(argv[4]) : 0};
        TreeView view = random_view(std::max(1, std::atoi(argv[2])));
        if (kind == "--random-dated") date_clades(view);
        write_pages(view, argv[3], options);
    } catch (const KeldoError& error) {
        std::fprintf(stderr, "view_pages: error: %s\n", error.what());
        return 1;
    }
    return 0;
}
