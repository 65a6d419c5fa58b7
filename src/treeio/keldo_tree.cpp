#include "treeio/keldo_tree.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "optimize/optimize_tree.h"
#include "platform/error.h"
#include "sequences/dna_data.h"
#include "tree/familytree.h"
#include "treeio/newick.h"

namespace {

const char* const usage_text =
    "Usage: keldo-tree <tree file> [<output folder>]\n"
    "\n"
    "Reads a tree file written by keldo (KELDO_tree.txt) and writes from it, into the output\n"
    "folder (default: the current directory, created when missing):\n"
    "  KELDO_tree.txt         the tree file again\n"
    "  KELDO_dendrogram.txt   the dendrogram with the mutations of every branch\n"
    "  KELDO_loci.txt         the loci table in reference coordinates\n"
    "  KELDO_Alignment.txt    the aligned sequences as FASTA\n"
    "  KELDO_tree.nwk         the tree as Newick: leaves are sequence indices, branch\n"
    "                         lengths mutation counts\n"
    "Existing files of these names are overwritten.\n";

// keldo numbers its sequences 0..n-1 with the reference at n-2 and the root at n-1; the
// outputs rely on that.
void check_run_tree(const familytree& tree, const char* path) {
    const int n = tree.nseq;
    if (n < 2)
        throw KeldoError(std::string("tree file \"") + path + "\": holds " + std::to_string(n) +
                         " sequences; a keldo run has at least 2 (reference and root)");
    for (int i = 0; i < n; ++i)
        if (tree.seq_nodes[i] == nullptr)
            throw KeldoError(std::string("tree file \"") + path + "\": the sequence ids are not 0.." +
                             std::to_string(n - 1) + " (" + std::to_string(i) + " is missing)");
}

void make_folder(const char* dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) throw KeldoError(std::string("cannot create the folder \"") + dir + "\": " + error.message());
}

}  // namespace

void export_tree_files(const char* tree_path, const char* out_dir) {
    auto tree = std::make_unique<familytree>();
    tree->load_tree(tree_path);
    check_run_tree(*tree, tree_path);
    const int n = tree->nseq;
    // Reference coordinates first: the dendrogram and the loci table are written in them.
    tree->SetCRS(n - 2);
    make_folder(out_dir);
    const std::filesystem::path dir(out_dir);
    auto in_dir = [&](const char* name) { return (dir / name).string(); };

    tree->save_tree(in_dir(tree_file_name).c_str());
    tree->print_tree_to_file(in_dir(dendrogram_file_name).c_str());
    auto store = std::make_unique<DNAdata>();
    tree->SaveAlignedSeq(store.get());
    // As keldo writes it: every slot the export filled, from slot 0.
    const int tabulated = std::min(n, store->GetNumSeq());
    store->SaveSiteID(in_dir(loci_file_name).c_str(), tree->GetCRSInfo(), 0, tabulated - 1);
    store->Save(in_dir(alignment_file_name).c_str());
    save_newick(*tree, in_dir(newick_file_name).c_str());
}

namespace {

// "keldo-tree --optimize <tree file> [<output folder>]": the five files as without the
// option, then KELDO_tree.optimized.txt of the same tree.
void export_optimized_tree(const char* tree_path, const char* out_dir) {
    auto tree = std::make_unique<familytree>();
    tree->load_tree(tree_path);
    check_run_tree(*tree, tree_path);
    const std::string path = (std::filesystem::path(out_dir) / optimized_tree_file_name).string();
    const OptimizeSummary summary = write_optimized_tree(*tree, path.c_str(), default_optimize_seconds);
    std::fprintf(stderr, "keldo-tree: optimize: %s\n", summary_line(summary).c_str());
}

}  // namespace

int keldo_tree_main(int argc, char** argv) {
    const bool optimize = argc > 1 && std::strcmp(argv[1], "--optimize") == 0;
    if (optimize) {
        --argc;
        ++argv;
    }
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    if (argc < 2 || argc > 3) {
        std::fputs(usage_text, stderr);
        return 2;
    }
    try {
        export_tree_files(argv[1], argc == 3 ? argv[2] : ".");
        if (optimize) export_optimized_tree(argv[1], argc == 3 ? argv[2] : ".");
    } catch (const KeldoError& e) {
        std::fprintf(stderr, "keldo-tree: error: %s\n", e.what());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fputs("keldo-tree: error: out of memory\n", stderr);
        return 1;
    }
    return 0;
}
