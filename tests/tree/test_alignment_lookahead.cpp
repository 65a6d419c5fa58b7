#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/example_files.h"
#include "support/random_sequences.h"
#include "support/scratch_dir.h"
#include "sequences/dna_data.h"
#include "tree/alignment_lookahead.h"
#include "tree/familytree.h"
#include "treeio/tree_writer.h"

using namespace keldo;

namespace {

// A family of mitogenome-sized relatives of the reference, each derived from an earlier one
// with a few substitutions and short indels: nearly every one opens columns of its own, so
// the combined root changes all the time.
std::vector<std::string> indel_family(unsigned seed, int count) {
    DNAdata reference;
    reference.SequenceFileOpen(example_files::reference.c_str());
    std::mt19937 rng(seed);
    std::vector<std::string> family{reference.GetSeq(0)};
    while (static_cast<int>(family.size()) < count)
        family.push_back(mutated(rng, family[rng() % family.size()], 0.0005));
    return family;
}

struct Build {
    std::string tree_file;
    std::vector<int> anchored;  // last_anchored_letters after each merge
    std::size_t roots = 0;      // combined roots the lookahead published
};

// Builds the tree of `texts` in their order, with a lookahead of `helpers` threads (none for
// 0). A slow builder sleeps after each merge, so that the helpers run ahead and many of their
// scripts go stale when the root changes.
Build build(const std::vector<std::string>& texts, int helpers, bool slow_builder, const ScratchDir& dir) {
    familytree tree;
    tree.add_tree(texts[0].c_str(), 0);
    std::unique_ptr<AlignmentLookahead> lookahead;
    if (helpers > 0) {
        std::vector<const char*> pointers;
        for (const std::string& text : texts) pointers.push_back(text.c_str());
        lookahead = std::make_unique<AlignmentLookahead>(tree, pointers, helpers);
    }
    Build result;
    for (std::size_t k = 1; k < texts.size(); ++k) {
        tree.add_tree(texts[k].c_str(), static_cast<int>(k), lookahead.get());
        result.anchored.push_back(tree.last_anchored_letters);
        if (slow_builder) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (lookahead) result.roots = lookahead->published_roots();
    const std::string path = dir.at("tree-" + std::to_string(helpers) + (slow_builder ? "-slow" : ""));
    save_tree(tree, path.c_str());
    result.tree_file = read_whole_file(path);
    return result;
}

}  // namespace

// The helpers' scripts give the tree a one-thread build gives, whether the builder keeps up
// with them or they run ahead and see their scripts dropped at every change of the root.
TEST(AlignmentLookahead, TreeIdenticalToOneThreadWhileRootChanges) {
    const std::vector<std::string> family = indel_family(5, 40);
    ScratchDir dir;
    const Build alone = build(family, 0, false, dir);
    struct Case {
        int helpers;
        bool slow_builder;
    };
    for (const Case c : {Case{1, false}, Case{1, true}, Case{3, true}}) {
        SCOPED_TRACE(std::to_string(c.helpers) + " helpers" + (c.slow_builder ? ", slow builder" : ""));
        const Build helped = build(family, c.helpers, c.slow_builder, dir);
        EXPECT_EQ(helped.tree_file, alone.tree_file);
        EXPECT_EQ(helped.anchored, alone.anchored);
        EXPECT_GT(helped.roots, family.size() / 2);  // the stale-script path was taken
    }
}

// A lookahead hands out scripts only in its own order.
TEST(AlignmentLookahead, RefusesASequenceOutOfOrder) {
    const std::vector<std::string> texts = {"ACGTACGTACGTACGTAAAA", "ACGTACGTACGTACGTAAAT", "ACGTACGTACGTACGTAATT"};
    familytree tree;
    tree.add_tree(texts[0].c_str(), 0);
    AlignmentLookahead lookahead(tree, {texts[0].c_str(), texts[1].c_str(), texts[2].c_str()}, 1);
    EXPECT_THROW(tree.add_tree(texts[2].c_str(), 2, &lookahead), std::logic_error);
}
