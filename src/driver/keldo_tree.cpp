#include "driver/keldo_tree.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "driver/add_genomes.h"
#include "driver/added_outputs.h"
#include "driver/command_line.h"
#include "driver/early_checks.h"
#include "driver/optimize_stage.h"
#include "driver/pipeline.h"
#include "formats/sample_names.h"
#include "platform/error.h"
#include "platform/staged_files.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "sequences/dna_data.h"
#include "tree/familytree.h"
#include "treeio/tree_reader.h"

namespace keldo {

namespace {

const char usage[] = "[options] <tree file> [<output folder>]";

const char description[] =
    "Reads a tree file written by keldo (KELDO_tree.txt) and writes from it, into the output\n"
    "folder (default: the current directory, created when missing):\n"
    "  KELDO_tree.txt         the tree file again\n"
    "  KELDO_dendrogram.txt   the dendrogram with the mutations of every branch\n"
    "  KELDO_loci.txt         the loci table in reference coordinates\n"
    "  KELDO_Alignment.txt    the aligned sequences as FASTA\n"
    "  KELDO_tree.nwk         the tree as Newick: leaves are sequence indices, branch\n"
    "                         lengths mutation counts\n"
    "Existing files of these names are replaced once all five are written. The options below\n"
    "add exchange files as keldo writes them (with --newick, KELDO_tree.nwk is the named tree\n"
    "with every branch's mutations); --names gives them the samples' names.\n"
    "With --add, the genomes of a FASTA file, a folder, a VCF/BCF or an HSD file are placed\n"
    "into the saved tree first, and the four files of a run are written for the grown tree.\n";

// keldo numbers its sequences 0..n-1 with the reference at n-2 and the root at n-1; the
// outputs rely on that.
void check_run_tree(const familytree& tree, const std::string& path) {
    const int n = tree.nseq;
    if (n < 2)
        throw KeldoError("tree file " + quoted(path) + ": holds " + std::to_string(n) +
                         " sequences; a keldo run has at least 2 (reference and root)");
    for (int i = 0; i < n; ++i)
        if (tree.node_of(i) == nullptr)
            throw KeldoError("tree file " + quoted(path) + ": the sequence ids are not 0.." + std::to_string(n - 1) + " (" +
                             std::to_string(i) + " is missing)");
}

// The samples' names from a names file, which must name every sequence of the tree and no
// other: a table of another run would put names on the wrong sequences or invent samples.
std::vector<RunSample> names_for_tree(const std::string& names_path, const std::string& tree_path, int nseq) {
    std::vector<RunSample> names = samples_from_table(names_path.c_str());
    if (static_cast<long long>(names.size()) != nseq)
        throw KeldoError("names file " + quoted(names_path) + " names " + std::to_string(names.size()) + " sequence" +
                         (names.size() == 1 ? "" : "s") + ", but the tree file " + quoted(tree_path) + " holds " +
                         std::to_string(nseq) + "; give the KELDO_samples.tsv of the run that wrote the tree");
    return names;
}

// The letters of a sequence of the tree, its alignment gaps aside.
std::size_t letters_of(const familytree& tree, int id) {
    std::vector<char> row(static_cast<std::size_t>(tree.ncol) + 1);
    tree.get_sequence(tree.node_of(id), row.data());
    return static_cast<std::size_t>(std::count_if(row.begin(), row.begin() + tree.ncol, [](char c) { return c != '-'; }));
}

int run(const CommandLine& line) {
    const auto& args = line.arguments;
    if (args.empty() && line.options.empty()) throw UsageError("");
    if (args.size() != 1 && args.size() != 2)
        throw UsageError(std::to_string(args.size()) + " arguments given; keldo-tree takes <tree file> [<output folder>]");
    const ExportSelection added = added_outputs_from(line);
    const bool alignment_files = !line.has("no-alignment-files");
    if (line.has("add")) {
        const int threads = line.has("threads") ? thread_count_from(line.value("threads")) : default_thread_count();
        add_to_tree(line.value("add"), args[0], args.size() == 2 ? args[1] : "", added,
                    optimize_request_from(line, added.shows_tree()), threads, false, alignment_files);
        return 0;
    }
    export_tree_files(args[0], args.size() == 2 ? args[1] : "", added, optimize_request_from(line, added.shows_tree()),
                      alignment_files);
    return 0;
}

}  // namespace

void export_tree_files(const std::string& tree_path, const std::string& out_dir, const ExportSelection& added,
                       const OptimizeRequest& optimize, bool alignment_files) {
    auto tree = std::make_unique<familytree>();
    load_tree(*tree, tree_path.c_str());
    check_run_tree(*tree, tree_path);
    // Reference coordinates first: the dendrogram and the loci table are written in them.
    tree->SetCRS(tree->nseq - 2);
    // The events of every branch, counted once before any file is written from the tree.
    tree->count_all_nodes();
    std::vector<OutputFileWriter> writers = run_file_writers(*tree, alignment_files);
    // The named Newick file, when asked for, takes the place of the index-labelled one.
    if (!added.newick) add_index_newick_writer(writers, *tree);
    std::vector<RunSample> names;
    if (!added.names_file.empty()) names = names_for_tree(added.names_file, tree_path, tree->nseq);
    // What would fail at the end fails now, before the optimisation and the writing.
    prepare_output_folder(out_dir);
    check_folder_writable(out_dir);
    const int reference = tree->nseq - 2;
    check_reference_for_selection(added, letters_of(*tree, reference),
                                  names.empty() ? std::to_string(reference) : names[reference].name);
    const OptimizedRun optimized = add_optimized_tree_writer(writers, *tree, optimize);
    const auto exports = add_output_writers(writers, *tree, optimized, std::move(names), added, optimize.min_support);
    write_run_files(writers, out_dir);
    report_added_outputs(exports.get(), false);
}

int keldo_tree_main(int argc, char** argv) {
    std::vector<OptionSpec> options = added_output_options(true);
    options.push_back({'\0', "add", "GENOMES", "place the genomes of this FASTA file, folder, VCF/BCF or HSD file into the tree"});
    options.push_back(threads_option());
    options.push_back(alignment_files_option());
    for (const OptionSpec& row : optimize_options()) options.push_back(row);
    const ProgramSpec keldo_tree{"keldo-tree", usage, description, options, run};
    return run_program(keldo_tree, argc, argv);
}

}  // namespace keldo
