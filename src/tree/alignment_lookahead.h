#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace keldo {

class familytree;
class LaganAlignment;

// Aligns the sequences still to come on helper threads while the calling thread merges and
// places the current one. The alignment of a sequence depends only on the combined root and
// the sequence, and the combined root changes only when a merge opens columns, which related
// genomes seldom do. So each helper aligns the next unclaimed sequence against a snapshot of
// the combined root; when a merge opens columns, a new snapshot is published, and every script
// made against the old one is dropped and made again. The calling thread takes the scripts in
// insertion order; it aligns a sequence itself when no helper has started on it, and later
// ones while it waits for a helper. Every merge uses the script that a one-thread run makes,
// so the tree is the same to the byte.
class AlignmentLookahead {
public:
    // `texts`: the sequences in insertion order, of which texts[0] must already be in `tree`
    // (it started the frame). They must outlive the lookahead. `helpers`: threads started
    // besides the calling one (at least one).
    AlignmentLookahead(const familytree& tree, std::vector<const char*> texts, int helpers);
    ~AlignmentLookahead();  // stops the helpers and waits for the alignments they are in
    AlignmentLookahead(const AlignmentLookahead&) = delete;
    AlignmentLookahead& operator=(const AlignmentLookahead&) = delete;

    // Merges `seq`, the next of the texts, into the frame of `tree` as tree.InputNewSequence(seq)
    // does, and rethrows what aligning it threw. Throws std::logic_error for any other text.
    void merge_next(familytree& tree, const char* seq);

    // Combined roots published so far, the first one included (for tests and benchmarks).
    std::size_t published_roots() const;

private:
    struct Script;
    using Root = std::shared_ptr<const std::string>;

    static std::unique_ptr<Script> align(LaganAlignment& aligner, const std::string& against, const char* text);
    void help(const std::stop_token& stop);
    bool claimable() const;  // under `mutex`
    // The script of `position` made against the current root, or null when no one started on
    // it (it is then claimed for the caller). Aligns later sequences with `aligner` meanwhile.
    std::unique_ptr<Script> take_script(LaganAlignment& aligner, std::size_t position);
    void publish_root(const familytree& tree);  // under `mutex`

    const std::vector<const char*> texts;
    const std::size_t window;  // how far past the next merge the helpers may align at most

    mutable std::mutex mutex;
    std::condition_variable_any work_ready;   // a position became claimable
    std::condition_variable script_ready;     // a script was stored
    Root root;                                // the combined root as it is now
    std::size_t roots = 0;
    std::size_t next_merge = 1;               // position of the next text to merge
    std::size_t next_claim = 1;               // first position no one aligns against `root`
    // How far past the next merge the helpers align now: halved when a new root throws
    // scripts away, grown by one again with every merge that keeps the root, up to `window`.
    std::size_t reach = 1;
    std::vector<std::unique_ptr<Script>> scripts;  // by position; only scripts made against `root`
    std::exception_ptr broken;                // a helper stopped on an error outside an alignment

    std::vector<std::jthread> threads;        // last: they stop before the state above goes
};

}  // namespace keldo
