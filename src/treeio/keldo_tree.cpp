#include "treeio/keldo_tree.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <utility>
#include <string>
#include <system_error>

#include "formats/export_options.h"
#include "formats/run_tree_from_familytree.h"
#include "formats/sample_names.h"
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
    "Existing files of these names are overwritten. Options before the tree file:\n"
    "  --names FILE   sample names from a KELDO_samples.tsv of the run\n"
    "  --all-outputs, --samples, --newick, --mutations, --hsd, --vcf: exchange files as keldo\n"
    "                 writes them (--newick: named, with the mutations of every branch)\n";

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

// The exchange files' view of the loaded tree: names from an earlier run's samples table,
// or the input indices.
RunTree run_snapshot(const familytree& tree, const ExportSelection& exports) {
    std::vector<RunSample> samples;
    if (!exports.names_file.empty()) samples = samples_from_table(exports.names_file.c_str());
    return snapshot_run(tree, std::move(samples), tree.nseq - 2, tree.nseq - 1);
}

void make_folder(const char* dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) throw KeldoError(std::string("cannot create the folder \"") + dir + "\": " + error.message());
}

}  // namespace

void export_tree_files(const char* tree_path, const char* out_dir, const ExportSelection& exports) {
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
    if (exports.newick) {
        write_exports(run_snapshot(*tree, exports), exports, out_dir);
    } else {
        save_newick(*tree, in_dir(newick_file_name).c_str());
        if (exports.any()) write_exports(run_snapshot(*tree, exports), exports, out_dir);
    }
}

int keldo_tree_main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    ExportSelection exports;
    int first = 1;
    try {
        first = parse_export_options(argc, argv, 1, true, exports);
    } catch (const KeldoError& e) {
        std::fprintf(stderr, "keldo-tree: error: %s\n%s%s", e.what(), usage_text, export_options_usage());
        return 2;
    }
    const int rest = argc - first;
    if (rest < 1 || rest > 2) {
        std::fputs(usage_text, stderr);
        return 2;
    }
    try {
        export_tree_files(argv[first], rest == 2 ? argv[first + 1] : ".", exports);
    } catch (const KeldoError& e) {
        std::fprintf(stderr, "keldo-tree: error: %s\n", e.what());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fputs("keldo-tree: error: out of memory\n", stderr);
        return 1;
    }
    return 0;
}
