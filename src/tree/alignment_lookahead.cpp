#include "tree/alignment_lookahead.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "align/fragment_chain.h"
#include "align/lagan_alignment.h"
#include "tree/familytree.h"

namespace keldo {

// A helper's edit script of one sequence, or what aligning it threw.
struct AlignmentLookahead::Script {
    FragmentChain chain;
    int anchored_letters = 0;
    std::exception_ptr failure;
};

namespace {

// Scripts a helper may hold unmerged per helper: enough to ride out a slow alignment, few
// enough that little is thrown away when the combined root changes.
constexpr std::size_t window_per_helper = 4;

}  // namespace

std::unique_ptr<AlignmentLookahead::Script> AlignmentLookahead::align(LaganAlignment& aligner, const std::string& against,
                                                                      const char* text) {
    auto script = std::make_unique<Script>();
    try {
        familytree::AlignToCombRoot(aligner, against.c_str(), static_cast<int>(against.size()), text, &script->chain);
        script->anchored_letters = aligner.anchoredLetters;
    } catch (...) {
        script->failure = std::current_exception();  // the merge of this sequence rethrows it
    }
    return script;
}

AlignmentLookahead::AlignmentLookahead(const familytree& tree, std::vector<const char*> texts, int helpers)
    : texts(std::move(texts)), window(window_per_helper * static_cast<std::size_t>(helpers < 1 ? 1 : helpers)),
      reach(window), scripts(this->texts.size()) {
    {
        std::lock_guard lock(mutex);
        publish_root(tree);
    }
    for (int t = 0; t < helpers; ++t) threads.emplace_back([this](std::stop_token stop) { help(stop); });
}

AlignmentLookahead::~AlignmentLookahead() {
    for (std::jthread& thread : threads) thread.request_stop();
}  // the threads join as they go; the state they share goes after them

std::size_t AlignmentLookahead::published_roots() const {
    std::lock_guard lock(mutex);
    return roots;
}

bool AlignmentLookahead::claimable() const { return next_claim < texts.size() && next_claim < next_merge + reach; }

void AlignmentLookahead::help(const std::stop_token& stop) {
    try {
        LaganAlignment aligner;  // its own buffers and word index, reused while the root stays
        std::unique_lock lock(mutex);
        while (work_ready.wait(lock, stop, [this] { return claimable(); })) {
            const std::size_t position = next_claim++;
            const Root against = root;
            lock.unlock();
            std::unique_ptr<Script> script = align(aligner, *against, texts[position]);
            lock.lock();
            if (against != root) continue;  // made against a root that is gone: dropped
            scripts[position] = std::move(script);
            script_ready.notify_all();
        }
    } catch (...) {
        // Only memory running out gets here; the position this helper held is lost, so the
        // next merge that waits reports the failure.
        std::lock_guard lock(mutex);
        if (!broken) broken = std::current_exception();
        script_ready.notify_all();
    }
}

std::unique_ptr<AlignmentLookahead::Script> AlignmentLookahead::take_script(LaganAlignment& aligner, std::size_t position) {
    std::unique_lock lock(mutex);
    for (;;) {
        if (scripts[position] != nullptr) return std::move(scripts[position]);
        if (next_claim <= position) {
            next_claim = position + 1;
            return nullptr;  // no helper started on it: the caller aligns it
        }
        if (broken) std::rethrow_exception(broken);
        if (claimable()) {
            // A helper is on it: align a later sequence meanwhile instead of waiting idle.
            // The root stays as it is, since only this thread publishes roots.
            const std::size_t later = next_claim++;
            const Root against = root;
            lock.unlock();
            std::unique_ptr<Script> script = align(aligner, *against, texts[later]);
            lock.lock();
            scripts[later] = std::move(script);
            continue;
        }
        script_ready.wait(lock);
    }
}

void AlignmentLookahead::merge_next(familytree& tree, const char* seq) {
    const std::size_t position = next_merge;  // only this thread changes it
    if (position >= texts.size() || texts[position] != seq)
        throw std::logic_error("merge_next was given another sequence than the lookahead's next one");
    if (!tree.aligner) tree.aligner = std::make_unique<LaganAlignment>();
    if (std::unique_ptr<Script> script = take_script(*tree.aligner, position)) {
        if (script->failure) std::rethrow_exception(script->failure);
        tree.reconstruct_seq(seq, &script->chain);
        tree.last_anchored_letters = script->anchored_letters;
    } else {
        tree.InputNewSequence(seq);
    }
    std::lock_guard lock(mutex);
    ++next_merge;
    // The merge changed the combined root exactly when it opened columns.
    if (static_cast<std::size_t>(tree.ncol) != root->size())
        publish_root(tree);
    else
        reach = std::min(window, reach + 1);
    work_ready.notify_all();
}

void AlignmentLookahead::publish_root(const familytree& tree) {
    root = std::make_shared<const std::string>(tree.frame.comb_root.get(), static_cast<std::size_t>(tree.ncol));
    ++roots;
    // Scripts against the old root are stale, and so is every claim: all is aligned again.
    // Where the root keeps changing, the helpers then align less far ahead.
    if (next_claim > next_merge) reach = std::max<std::size_t>(1, reach / 2);
    for (std::size_t k = next_merge; k < next_claim; ++k) scripts[k].reset();
    next_claim = next_merge;
}

}  // namespace keldo
