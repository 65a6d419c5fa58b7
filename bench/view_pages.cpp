// Writes the tree view's two pictures (KELDO_tree.html, KELDO_tree.svg) of a saved tree, for
// the page benchmark (bench/view_page.sh) and for looking at them by hand.
//
//   view_pages <tree file> <output folder> [<names.tsv>] [<svg row limit>]
//
// names.tsv (as tools/simulate.py writes it: a header, then "index<TAB>name...") replaces
// the sequence indices by names. The optional row limit collapses the SVG's clades.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::fputs("usage: view_pages <tree file> <output folder> [<names.tsv>] [<svg row limit>]\n", stderr);
        return 2;
    }
    try {
        auto tree = std::make_unique<familytree>();
        tree->load_tree(argv[1]);
        tree->SetCRS(tree->nseq - 2);
        TreeView view = view_from_familytree(*tree);
        view.title = std::filesystem::path(argv[1]).parent_path().filename().string();
        if (argc >= 4 && argv[3][0] != '\0') apply_names(view, argv[3]);
        const SvgOptions options{.collapse_to_rows = argc == 5 ? std::atoi(argv[4]) : 0};
        std::filesystem::create_directories(argv[2]);
        const std::filesystem::path dir(argv[2]);
        write_html_view(view, (dir / html_view_file_name).string());
        write_svg_view(view, (dir / svg_view_file_name).string(), options);
    } catch (const KeldoError& error) {
        std::fprintf(stderr, "view_pages: error: %s\n", error.what());
        return 1;
    }
    return 0;
}
