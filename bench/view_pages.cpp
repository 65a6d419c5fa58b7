// Writes the tree view's two pictures (KELDO_tree.html, KELDO_tree.svg) of a saved tree, for
// the page benchmark (bench/view_page.sh) and for looking at them by hand.
//
//   view_pages <tree file> <output folder> [<names.tsv>] [<svg row limit>]
//   view_pages --random <leaves> <output folder>
//
// names.tsv (as tools/simulate.py writes it: a header, then "index<TAB>name...") replaces
// the sequence indices by names. The optional row limit collapses the SVG's clades. --random
// draws a random tree of any size instead (keldo itself stops at 2,000 sequences), to see how
// the page copes with 50,000 leaves.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/error.h"
#include "tree/familytree.h"
#include "view/familytree_view.h"
#include "view/html_view.h"
#include "view/svg_view.h"

namespace {

void apply_names(TreeView& view, const char* path) {
    std::ifstream in(path);
    if (!in) throw KeldoError(std::string("cannot read \"") + path + "\"");
    std::string line;
    std::getline(in, line);  // header
    std::vector<std::string> names;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        const size_t end = line.find('\t', tab + 1);
        if (tab != std::string::npos) names.push_back(line.substr(tab + 1, end - tab - 1));
    }
    for (ViewNode& node : view.nodes) {
        if (!node.is_sample) continue;
        const size_t index = std::stoul(node.name);
        if (index < names.size()) node.name = names[index];
    }
}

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
    return view;
}

void write_pages(const TreeView& view, const char* folder, const SvgOptions& options) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path dir(folder);
    write_html_view(view, (dir / html_view_file_name).string());
    write_svg_view(view, (dir / svg_view_file_name).string(), options);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::fputs("usage: view_pages <tree file> <output folder> [<names.tsv>] [<svg row limit>]\n", stderr);
        return 2;
    }
    try {
        if (std::string(argv[1]) == "--random") {
            write_pages(random_view(std::max(1, std::atoi(argv[2]))), argv[3], {});
            return 0;
        }
        auto tree = std::make_unique<familytree>();
        tree->load_tree(argv[1]);
        tree->SetCRS(tree->nseq - 2);
        TreeView view = view_from_familytree(*tree);
        view.title = std::filesystem::path(argv[1]).parent_path().filename().string();
        if (argc >= 4 && argv[3][0] != '\0') apply_names(view, argv[3]);
        const SvgOptions options{.collapse_to_rows = argc == 5 ? std::atoi(argv[4]) : 0};
        write_pages(view, argv[2], options);
    } catch (const KeldoError& error) {
        std::fprintf(stderr, "view_pages: error: %s\n", error.what());
        return 1;
    }
    return 0;
}
