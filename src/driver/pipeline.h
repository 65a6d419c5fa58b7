#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "sequences/variant_input.h"

namespace keldo {

class DNAdata;
class familytree;
class SequenceStream;

// The stages of a run, in order: read the input, build the tree (insert every sequence, then
// finish it), write the run's files. keldo runs them all; keldo-tree starts from a loaded
// tree at the writing; benchmarks and tests call them one by one.

// What to read: mode "f" (source is one FASTA file), "d" (a folder of *.fasta files), "v" (a
// VCF or BCF file) or "h" (a HaploGrep HSD file), then the reference and root files ("" when
// not given; v and h need them, their samples are applied to the reference).
struct InputPaths {
    std::string mode;
    std::string source;
    std::string reference;
    std::string root;
};

// Reads the source, then the reference and root files, each of which must hold exactly one
// sequence. Throws KeldoError for a file that cannot be read or holds the wrong number of
// sequences and for a mode other than those above.
void read_input(DNAdata& store, const InputPaths& paths, const VcfReading& vcf = {});

// The sequences of a store, in index order, as the tree builder takes them.
struct InputSequence {
    const char* text;
    const char* name;  // for messages
};
std::vector<InputSequence> input_sequences(const DNAdata& store);

// The order in which n sequences enter the tree: the reference (n-2) defines the frame, the
// samples follow in input order, the root (n-1) comes last.
std::vector<int> insertion_order(int n);

// The sequences of a run, handed to the tree in insertion order a batch at a time, so that the
// texts need not all be in memory at once.
class SequenceFeed {
public:
    virtual ~SequenceFeed() = default;
    // The number of sequences of the run.
    virtual int count() const = 0;
    // The next sequences in insertion order, as many as the feed holds at once (none after the
    // last); they stay valid until the next call.
    virtual std::vector<InputSequence> next() = 0;
};

// The sequences of a store: the texts it kept and, a batch at a time, those it read again from
// their files (DNAdata::keep_texts off). Reading them again may throw KeldoError (a file changed
// since the store read it).
class StoreFeed final : public SequenceFeed {
public:
    explicit StoreFeed(const DNAdata& store);
    ~StoreFeed() override;
    int count() const override;
    std::vector<InputSequence> next() override;
    // The text of sequence `index` while it is in the batch handed out last or kept by the
    // store; else null.
    const char* text(int index) const;

private:
    void add(std::vector<InputSequence>& batch, int index, const char* text) const;

    const DNAdata& store_;
    std::unique_ptr<SequenceStream> samples_;  // the samples, before the reference
    int batch_first_ = 0;                      // index of the first sample of the last batch
    std::vector<const char*> batch_texts_;     // the samples' texts of the last batch
    bool started_ = false;
    bool finished_ = false;
};

// Called after each insertion with the number of sequences inserted so far, their total and
// the index of the one just inserted.
using InsertionObserver = std::function<void(int inserted, int total, int index)>;

// Inserts every sequence in insertion_order. Throws KeldoError (naming the sequence, its
// index and name) when one cannot be added; needs at least two sequences. With `threads`
// above 1, up to threads - 1 helpers (one less than the cores, but at least one) align the
// sequences ahead of the one being placed; the tree is the same for every count, and so is
// the first error. The observer and every change of the tree stay on the calling thread.
void insert_sequences(familytree& tree, SequenceFeed& feed, const InsertionObserver& after_each = {}, int threads = 1);
// The same for sequences all in memory, in index order.
void insert_sequences(familytree& tree, const std::vector<InputSequence>& sequences,
                      const InsertionObserver& after_each = {}, int threads = 1);

// Puts the frame into reference coordinates (sequence n-2), re-roots the tree at the root
// (sequence n-1) and counts the mutation events of every branch.
void finish_tree(familytree& tree, int n);

// Both of the above, on a tree set up for human mtDNA.
void build_tree(familytree& tree, SequenceFeed& feed, const InsertionObserver& after_each = {}, int threads = 1);
void build_tree(familytree& tree, const std::vector<InputSequence>& sequences, const InsertionObserver& after_each = {},
                int threads = 1);

// One file of a run: its name in the output folder and the function that writes it into the
// file it is handed (throwing KeldoError, which names the file by its final name, when it
// cannot). Every output file is written this way.
struct OutputFileWriter {
    std::string name;
    std::function<void(OutputFile& out)> write;
};

// The four files of a run (tree file, dendrogram, loci table, aligned FASTA), written from a
// finished tree (in reference coordinates), which must outlive the writers. Without
// `alignment_files`, only the first two: the other two grow as genomes times columns.
std::vector<OutputFileWriter> run_file_writers(const familytree& tree, bool alignment_files = true);

// Writes every file into `dir` ("" for the working directory; created when missing) under a
// temporary name and renames them into place only after all were written: on an error no
// file of the list is replaced and no temporary file is left. Errors name the final paths.
// With `threads` above 1, up to that many files are written at once; the writers must then
// only read shared data. The error reported is that of the first failing file in list order,
// whatever the number of threads.
void write_run_files(const std::vector<OutputFileWriter>& writers, const std::string& dir, int threads = 1);

}  // namespace keldo
