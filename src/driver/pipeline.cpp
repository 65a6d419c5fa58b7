#include "driver/pipeline.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "formats/output_names.h"
#include "platform/threads.h"

#include "platform/error.h"
#include "platform/folder_lock.h"
#include "platform/messages.h"
#include "platform/staged_files.h"
#include "platform/text.h"
#include "sequences/dna_data.h"
#include "sequences/sequence_stream.h"
#include "sequences/variant_input.h"
#include "tree/alignment_lookahead.h"
#include "tree/familytree.h"
#include "treeio/aligned_outputs.h"
#include "treeio/dendrogram.h"
#include "treeio/tree_writer.h"

namespace keldo {

namespace {

// A reference or root file must hold exactly one sequence: with more or fewer, the last two
// sequences read would silently no longer be the reference and the root.
void read_single_sequence_file(DNAdata& store, const std::string& path, const char* role) {
    const int count = store.SequenceFileOpen(path.c_str());
    if (count != 1)
        throw KeldoError(std::string("the ") + role + " file " + quoted(path) + " holds " + std::to_string(count) +
                         " sequences; it must hold exactly one");
}

// Variant files are applied to the reference file's sequence, so the reference must be given.
void read_variant_source(DNAdata& store, const InputPaths& paths, const VcfReading& vcf) {
    if (paths.reference.empty())
        throw KeldoError("mode " + paths.mode + " applies " + quoted(paths.source) +
                         " to a reference: give the reference file and the root file too");
    const ReferenceSequence reference = read_reference_sequence(paths.reference);
    const int count = paths.mode == "v" ? read_vcf_samples(store, paths.source, reference, vcf)
                                        : read_hsd_samples(store, paths.source, reference);
    if (count == 0) throw KeldoError("no samples in " + quoted(paths.source));
}

void read_source(DNAdata& store, const InputPaths& paths, const VcfReading& vcf) {
    if (paths.mode == "d" && !list_variant_files(paths.source).empty()) {
        // Variant files beside the FASTA files are applied to the reference file's sequence.
        if (paths.reference.empty())
            throw KeldoError("directory " + quoted(paths.source) +
                             " holds VCF or HSD files, which are applied to a reference: give the reference file and the root file too");
        read_mixed_directory(store, paths.source, read_reference_sequence(paths.reference));
    } else if (paths.mode == "d") {
        store.SequenceDirectoryOpen(paths.source.c_str());  // a directory without sequences is an error
    } else if (paths.mode == "f") {
        if (store.SequenceFileOpen(paths.source.c_str()) == 0)
            throw KeldoError("no sequences in " + quoted(paths.source) + " (no line starting with '>')");
    } else if (paths.mode == "v" || paths.mode == "h") {
        read_variant_source(store, paths, vcf);
    } else {
        throw KeldoError("mode " + quoted(paths.mode) + " is none of d, f, v and h");
    }
}

// Adds one sequence; a failure names the sequence it happened on.
void add_sequence(familytree& tree, const InputSequence& sequence, int index, AlignmentLookahead* lookahead) {
    try {
        tree.add_tree(sequence.text, index, lookahead);
    } catch (const KeldoError& error) {
        throw KeldoError("while adding sequence " + std::to_string(index) + " (" + sequence.name + "): " + error.what());
    }
}

}  // namespace

void read_input(DNAdata& store, const InputPaths& paths, const VcfReading& vcf) {
    read_source(store, paths, vcf);
    if (!paths.reference.empty() || !paths.root.empty()) {
        read_single_sequence_file(store, paths.reference, "reference");
        read_single_sequence_file(store, paths.root, "root");
    }
    const int n = store.GetNumSeq();
    if (n < 2)
        throw KeldoError(std::to_string(n) + " sequence" + (n == 1 ? "" : "s") +
                         " read; keldo needs at least two (the reference and the root are the last two)");
}

std::vector<InputSequence> input_sequences(const DNAdata& store) {
    std::vector<InputSequence> sequences;
    for (int i = 0; i < store.GetNumSeq(); ++i) sequences.push_back({store.GetSeq(i), store.seqname[i]});
    return sequences;
}

std::vector<int> insertion_order(int n) {
    std::vector<int> order{n - 2};
    for (int i = 0; i < n - 2; ++i) order.push_back(i);
    order.push_back(n - 1);
    return order;
}

namespace {

// Samples read again from their files per batch: some 17 MB of human mitogenomes, little
// beside the tree, and few enough batches that starting the helpers anew for each costs nothing.
constexpr int samples_per_batch = 1024;

// Sequences all in memory, handed out in one batch.
class HeldSequences final : public SequenceFeed {
public:
    explicit HeldSequences(const std::vector<InputSequence>& sequences) : sequences_(sequences) {}
    int count() const override { return static_cast<int>(sequences_.size()); }
    std::vector<InputSequence> next() override {
        std::vector<InputSequence> batch;
        if (handed_out_) return batch;
        handed_out_ = true;
        for (int index : insertion_order(count())) batch.push_back(sequences_[index]);
        return batch;
    }

private:
    const std::vector<InputSequence>& sequences_;
    bool handed_out_ = false;
};

}  // namespace

StoreFeed::StoreFeed(const DNAdata& store)
    : store_(store), samples_(std::make_unique<SequenceStream>(store, std::max(0, store.GetNumSeq() - 2))) {}

StoreFeed::~StoreFeed() = default;

int StoreFeed::count() const { return store_.GetNumSeq(); }

void StoreFeed::add(std::vector<InputSequence>& batch, int index, const char* text) const {
    batch.push_back({text, store_.seqname[index]});
}

// The reference comes first, then the samples a batch at a time, the root last.
std::vector<InputSequence> StoreFeed::next() {
    const int n = count();
    std::vector<InputSequence> batch;
    if (finished_) return batch;
    if (!started_) {
        add(batch, n - 2, store_.GetSeq(n - 2));
        started_ = true;
    }
    batch_first_ = samples_->position();
    batch_texts_ = samples_->next(samples_per_batch);
    for (std::size_t k = 0; k < batch_texts_.size(); ++k) add(batch, batch_first_ + static_cast<int>(k), batch_texts_[k]);
    if (samples_->done()) {
        add(batch, n - 1, store_.GetSeq(n - 1));
        finished_ = true;
    }
    return batch;
}

const char* StoreFeed::text(int index) const {
    if (const char* kept = store_.GetSeq(index)) return kept;
    const int k = index - batch_first_;
    return k >= 0 && k < static_cast<int>(batch_texts_.size()) ? batch_texts_[k] : nullptr;
}

void insert_sequences(familytree& tree, SequenceFeed& feed, const InsertionObserver& after_each, int threads) {
    const int n = feed.count();
    const std::vector<int> order = insertion_order(n);
    // Helpers align the sequences ahead while this thread places; they start once the first
    // sequence has made the frame. More threads than cores (or than sequences to align
    // besides this thread's) would only wait: one helper is kept even on one core.
    const int helpers = std::min({threads, std::max(2, default_thread_count()), n - 1}) - 1;
    std::size_t k = 0;         // position in the insertion order
    std::string merged_last;  // the text merged last, with which the next batch's lookahead starts
    for (std::vector<InputSequence> batch; !(batch = feed.next()).empty();) {
        std::size_t b = 0;
        if (k == 0) {
            add_sequence(tree, batch[0], order[0], nullptr);
            if (after_each) after_each(1, n, order[0]);
            merged_last = batch[0].text;
            b = k = 1;
        }
        // The helpers align within the batch only: its texts go with the next one.
        std::unique_ptr<AlignmentLookahead> lookahead;
        if (helpers > 0 && b < batch.size()) {
            std::vector<const char*> texts{merged_last.c_str()};
            for (std::size_t j = b; j < batch.size(); ++j) texts.push_back(batch[j].text);
            lookahead = std::make_unique<AlignmentLookahead>(tree, std::move(texts), helpers);
        }
        for (; b < batch.size(); ++b, ++k) {
            add_sequence(tree, batch[b], order[k], lookahead.get());
            if (after_each) after_each(static_cast<int>(k) + 1, n, order[k]);
        }
        merged_last = batch.back().text;
    }
}

void insert_sequences(familytree& tree, const std::vector<InputSequence>& sequences, const InsertionObserver& after_each,
                      int threads) {
    HeldSequences feed(sequences);
    insert_sequences(tree, feed, after_each, threads);
}

void finish_tree(familytree& tree, int n) {
    tree.SetCRS(n - 2);
    tree.SetRoot(n - 1);
    tree.count_all_nodes();
}

void build_tree(familytree& tree, SequenceFeed& feed, const InsertionObserver& after_each, int threads) {
    tree.Is_human_mtdna();
    insert_sequences(tree, feed, after_each, threads);
    finish_tree(tree, feed.count());
}

void build_tree(familytree& tree, const std::vector<InputSequence>& sequences, const InsertionObserver& after_each,
                int threads) {
    HeldSequences feed(sequences);
    build_tree(tree, feed, after_each, threads);
}

std::vector<OutputFileWriter> run_file_writers(const familytree& tree, bool alignment_files) {
    std::vector<OutputFileWriter> writers = {
        {tree_file_name, [&tree](OutputFile& out) { save_tree(tree, out); }},
        {dendrogram_file_name, [&tree](OutputFile& out) { print_tree_to_file(tree, out); }},
    };
    if (!alignment_files) return writers;
    // The loci table and the aligned FASTA file are written from the tree a band of columns or
    // a row at a time, so that no second copy of every aligned row is held.
    writers.push_back({loci_file_name, [&tree](OutputFile& out) { save_loci_table(tree, out); }});
    writers.push_back({alignment_file_name, [&tree](OutputFile& out) { save_aligned_fasta(tree, out); }});
    return writers;
}

void write_run_files(const std::vector<OutputFileWriter>& writers, const std::string& dir, int threads) {
    prepare_output_folder(dir);
    const FolderLock one_run_at_a_time(dir);  // held until every file of this run is in place
    StagedFiles files(dir);
    std::vector<std::unique_ptr<OutputFile>> outputs;
    for (const OutputFileWriter& writer : writers) outputs.push_back(files.open(writer.name));
    // Each file's outcome in its own slot; files are handed out in list order.
    std::vector<std::exception_ptr> failures(writers.size());
    std::atomic<std::size_t> next{0};
    auto write_files = [&] {
        for (std::size_t k; (k = next++) < writers.size();) {
            try {
                writers[k].write(*outputs[k]);
                outputs[k]->finish();
            } catch (...) {
                failures[k] = std::current_exception();
            }
        }
    };
    run_on_threads(std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), writers.size()), write_files);
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
    outputs.clear();
    files.commit();
}

}  // namespace keldo
