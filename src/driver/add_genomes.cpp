#include "driver/add_genomes.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "align/anchor_coverage.h"
#include "driver/added_outputs.h"
#include "driver/early_checks.h"
#include "driver/pipeline.h"
#include "formats/sample_names.h"
#include "platform/error.h"
#include "platform/staged_files.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "sequences/dna_data.h"
#include "sequences/variant_input.h"
#include "tree/alignment_lookahead.h"
#include "tree/familytree.h"
#include "tree/phylonode.h"
#include "treeio/tree_reader.h"

namespace keldo {

namespace {

// A frame row without its gap columns.
std::string ungapped_row(const familytree& tree, const phylonode* node) {
    std::vector<char> row(static_cast<std::size_t>(tree.ncol) + 1);
    tree.get_sequence(node, row.data());
    std::string text;
    for (int c = 0; c < tree.ncol; ++c)
        if (row[c] != '-') text += row[c];
    return text;
}

// The tree's reference sequence: its row in the frame without gap columns.
ReferenceSequence tree_reference(const familytree& tree, int reference_index) {
    return {"", ungapped_row(tree, tree.node_of(reference_index))};
}

// Reads the new genomes; the kind of source is told by what it is: a folder (its FASTA and
// variant files), a name ending in .vcf, .vcf.gz, .bcf or .hsd (.hsd.gz), else FASTA.
void read_new_genomes(DNAdata& store, const std::string& source, const familytree& tree, int reference_index) {
    if (std::filesystem::is_directory(source)) {
        if (list_variant_files(source).empty())
            store.SequenceDirectoryOpen(source.c_str());
        else
            read_mixed_directory(store, source, tree_reference(tree, reference_index));
    } else if (variant_file_kind(source) == VariantFileKind::vcf) {
        read_vcf_samples(store, source, tree_reference(tree, reference_index));
    } else if (variant_file_kind(source) == VariantFileKind::hsd) {
        read_hsd_samples(store, source, tree_reference(tree, reference_index));
    } else {
        store.SequenceFileOpen(source.c_str());
    }
    if (store.GetNumSeq() == 0) throw KeldoError("no genomes to add in " + keldo::quoted(source));
}

// What a genome that does not anchor against the tree's reference most likely is.
const char* origin_meaning(SequenceOrigin origin) {
    switch (origin) {
    case SequenceOrigin::reverse_complement:
        return "its reverse complement anchors: it is given on the other strand than the tree's reference";
    case SequenceOrigin::rotated:
        return "a rotation of it anchors: it starts at another position than the tree's reference";
    case SequenceOrigin::anchored:
    case SequenceOrigin::unrelated:
        break;
    }
    return "few of its letters lie in seed anchors, and neither its reverse complement nor a rotation anchors";
}

// Genomes a tree can take share long exact words with its reference, as the genomes of a
// run share them with the run's reference. A tree built from another reference (another
// species, strand or start) shares few with them, or shares them only after a rotation:
// placing the genomes would align them against a frame they do not fit. The first genomes
// long enough to judge decide; most of them must anchor as they are. A few unrelated genomes
// among related ones are placed, as a run places them.
void check_genomes_fit_reference(const DNAdata& store, const std::string& source, const std::string& tree_path,
                                 const ReferenceSequence& reference) {
    constexpr int judged_at_most = 20;
    AnchorCoverage coverage;
    int judged = 0;
    int poor = 0;
    int first_poor = -1;
    SequenceOrigin first_origin = SequenceOrigin::anchored;
    for (int j = 0; j < store.GetNumSeq() && judged < judged_at_most; ++j) {
        if (anchorable_letters(store.GetSeq(j)) < min_judged_letters) continue;
        ++judged;
        const SequenceOrigin origin = coverage.LikelyOrigin(store.GetSeq(j), reference.text);
        if (origin == SequenceOrigin::anchored || poor++ > 0) continue;
        first_poor = j;
        first_origin = origin;
    }
    if (judged == 0 || 2 * poor <= judged) return;
    throw KeldoError("the genomes of " + keldo::quoted(source) + " do not fit the tree file " + keldo::quoted(tree_path) + ": " +
                     std::to_string(poor) + " of the first " + std::to_string(judged) +
                     " do not anchor against the tree's reference (genome " + keldo::quoted(store.seqname[first_poor]) + ": " +
                     origin_meaning(first_origin) +
                     "); the tree was likely built from another reference: add them to a tree built from theirs");
}

// The tree file numbers the reference n-2 and the root n-1; they move to the end, after the
// k indices the new genomes take.
void move_roles_to_end(familytree& tree, int n, int k) {
    phylonode* reference = tree.node_of(n - 2);
    phylonode* root = tree.node_of(n - 1);
    tree.set_node_of(n - 2, nullptr);
    tree.set_node_of(n - 1, nullptr);
    reference->id = n + k - 2;
    root->id = n + k - 1;
    tree.set_node_of(n + k - 2, reference);
    tree.set_node_of(n + k - 1, root);
}

// Reports a new genome that equals its sister sample (compared letter by letter: the same
// sequence may meet the frame with its gaps in other columns, in a run of repeated bases), or
// whose branch carries no change: it lies on the branch above its sister clade, and adds no
// change the tree did not hold.
void report_placement(const familytree& tree, int index, const char* name, const char* text) {
    const phylonode* leaf = tree.node_of(index);
    const phylonode* parent = leaf->parent;
    if (parent == nullptr) return;
    const phylonode* sister = parent->lchild == leaf ? parent->rchild : parent->lchild;
    if (sister != nullptr && sister->id >= 0 && ungapped_row(tree, sister) == text)
        std::printf("\nSequence %d (%s) is identical to sequence %d", index, name, sister->id);
    else if (leaf->markers->next == nullptr)
        std::printf("\nSequence %d (%s) adds no new change to the tree: every change it carries is shared with its sister clade",
                    index, name);
}

// Places the new genomes in input order; with threads above 1, helpers align the genomes
// ahead of the one being placed against the combined root, as in a run, and the tree is the
// same for every count.
void place_new_genomes(familytree& tree, const DNAdata& store, const std::string& source, int first_index,
                       int threads, bool quiet) {
    const int k = store.GetNumSeq();
    const int helpers = std::min({threads, std::max(2, default_thread_count()), k + 1}) - 1;
    std::unique_ptr<AlignmentLookahead> lookahead;
    if (helpers > 0 && k > 1) {
        // The lookahead's first text stands for what already made the frame: here the saved
        // tree, which it never reads.
        std::vector<const char*> texts{""};
        for (int j = 0; j < k; ++j) texts.push_back(store.GetSeq(j));
        lookahead = std::make_unique<AlignmentLookahead>(tree, std::move(texts), helpers);
    }
    for (int j = 0; j < k; ++j) {
        const int index = first_index + j;
        try {
            tree.add_tree(store.GetSeq(j), index, lookahead.get());
        } catch (const KeldoError& error) {
            throw KeldoError("while adding sequence " + std::to_string(index) + " (" + store.seqname[j] + ") from " +
                             keldo::quoted(source) + ": " + error.what());
        }
        if (!quiet) std::printf("\nSequence %d is inserted", index);
        report_placement(tree, index, store.seqname[j], store.GetSeq(j));
    }
}

// The samples of the grown tree in its numbering, from the names file of the saved one.
std::vector<RunSample> grown_samples(const std::string& names_file, const DNAdata& store, int n) {
    std::vector<RunSample> old = samples_from_table(names_file.c_str());
    if (static_cast<int>(old.size()) != n)
        throw KeldoError("names file " + keldo::quoted(names_file) + " names " + std::to_string(old.size()) +
                         " sequences, but the tree file holds " + std::to_string(n) +
                         "; give the KELDO_samples.tsv of the run that wrote the tree");
    std::vector<RunSample> samples(old.begin(), old.end() - 2);
    for (RunSample& s : samples_from_store(store)) samples.push_back(std::move(s));
    samples.push_back(old[n - 2]);
    samples.push_back(old[n - 1]);
    return samples;
}

}  // namespace

int add_to_tree(const std::string& source, const std::string& tree_path, const std::string& out_dir,
                const ExportSelection& added, const OptimizeRequest& optimize, int threads, bool quiet,
                bool alignment_files) {
    auto tree = std::make_unique<familytree>();
    load_tree(*tree, tree_path.c_str());
    const int n = tree->nseq;
    if (n < 2 || tree->node_of(n - 2) == nullptr || tree->node_of(n - 1) == nullptr)
        throw KeldoError("tree file " + keldo::quoted(tree_path) + ": not a tree of a keldo run (no reference and root at " +
                         std::to_string(n - 2) + " and " + std::to_string(n - 1) + ")");
    DNAdata store;
    read_new_genomes(store, source, *tree, n - 2);
    check_genomes_fit_reference(store, source, tree_path, tree_reference(*tree, n - 2));
    const int k = store.GetNumSeq();
    std::vector<RunSample> names;
    if (!added.names_file.empty()) names = grown_samples(added.names_file, store, n);
    // What would fail at the end fails now, before the placement and the writing.
    prepare_output_folder(out_dir);
    check_folder_writable(out_dir);
    check_reference_for_selection(added, tree_reference(*tree, n - 2).text.size(),
                                  names.empty() ? std::to_string(n + k - 2) : names[n + k - 2].name);

    tree->Is_human_mtdna();
    move_roles_to_end(*tree, n, k);
    // A run places its sequences on the tree rooted at the reference.
    tree->SetRoot(n + k - 2);
    place_new_genomes(*tree, store, source, n - 2, threads, quiet);
    finish_tree(*tree, n + k);

    std::vector<OutputFileWriter> writers = run_file_writers(*tree, alignment_files);
    const OptimizedRun optimized = add_optimized_tree_writer(writers, *tree, optimize);
    const auto exports = add_output_writers(writers, *tree, optimized, std::move(names), added, optimize.min_support);
    write_run_files(writers, out_dir);
    report_added_outputs(exports.get(), quiet);
    std::printf("\n%d sequences added; the tree holds %d.\n", k, n + k);
    return k;
}

}  // namespace keldo
