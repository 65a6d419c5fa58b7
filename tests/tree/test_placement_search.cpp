#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "align/fragment_chain.h"
#include "support/fasta_records.h"
#include "tree/familytree.h"
#include "tree/placement.h"
#include "support/hand_tree.h"

using namespace keldo;

// The indexed search must choose exactly the node of the plain search (same score, first in
// pre-order among equals) before every insertion, however the tree came about.

namespace {

// Both searches on the merged sequence in new_seq, compared; the plain one from the root.
void expect_same_choice(familytree& tree) {
    phylonode* plain = tree.calculate_abvalue_from_node(tree.top.lchild);
    phylonode* indexed = find_best_node(tree);
    ASSERT_EQ(indexed, plain) << "plain choice scored (" << plain->avalue << ", " << plain->bvalue << ")";
}

void place_checked(familytree& tree, int index) {
    if (tree.top.lchild->lchild != nullptr) expect_same_choice(tree);
    place_merged_sequence(tree, index);
    ++tree.nseq;
}

// A new row derived from `row` over a small alphabet, so that scores tie often: changed
// letters (some 'N'), deletions, filled gaps and inserted runs, with the edit script against
// the combined root (which has a letter in every frame column).
std::pair<std::string, std::vector<std::pair<int, int>>> derive(const std::string& row, std::mt19937& rng) {
    auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
    auto letter = [&] { return "ACN"[rng() % (chance(85) ? 2 : 3)]; };
    std::string text;
    std::vector<std::pair<int, int>> script;
    auto run = [&](int kind, int length) {
        if (!script.empty() && script.back().first == kind && kind != INS) script.back().second += length;
        else script.emplace_back(kind, length);
    };
    for (char state : row) {
        if (chance(2)) {
            int length = 1 + static_cast<int>(rng() % 3);
            for (int i = 0; i < length; ++i) text += letter();
            run(INS, length);
        }
        char next = state;
        if (state == '-' ? chance(25) : chance(10)) next = chance(30) ? '-' : letter();
        if (next == '-') {
            run(DEL, 1);
        } else {
            text += next;
            run(BLK, 1);
        }
    }
    return {text, script};
}

}  // namespace

// Random families with random site weights (0, 1 or 2), grown through merges with known
// scripts, so new sites keep appearing; halfway the tree is re-rooted at a random sequence,
// which drops the index, and growth goes on from the new root. Some 4,000 placements.
TEST(PlacementSearch, RandomFamiliesChooseAsThePlainSearch) {
    for (unsigned seed = 11; seed < 45; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        familytree tree;
        for (std::size_t s = 0; s < tree.frame.capacity(); ++s) tree.frame.site_weight[s] = static_cast<int>(rng() % 5) / 2;
        std::string first;
        for (int i = 0; i < 30; ++i) first += "AC"[rng() % 2];
        testing::internal::CaptureStdout();
        tree.add_tree(first.c_str(), 0);
        testing::internal::GetCapturedStdout();
        const int count = 120;
        for (int index = 1; index < count; ++index) {
            if (index == count / 2) tree.SetRoot(static_cast<int>(rng() % index));
            tree.get_sequence(tree.seq_nodes[rng() % index], tree.frame.node_seq.get());
            auto [text, script] = derive(tree.frame.node_seq.get(), rng);
            FragmentChain chain;
            for (auto it = script.rbegin(); it != script.rend(); ++it) chain.insert(it->first, it->second);
            tree.reconstruct_seq(text.c_str(), &chain);
            place_checked(tree, index);
            if (HasFatalFailure()) return;
        }
    }
}

// Random hand-built trees whose markers need not agree with any sequence, the root's
// included (markers at the root count only below it): the scores are sums over markers
// whatever they say, and the index must follow them, also through placements.
TEST(PlacementSearch, HandBuiltTreesWithArbitraryMarkers) {
    for (unsigned seed : {21u, 22u, 23u, 24u, 25u, 26u, 27u, 28u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        const int ncol = 12;
        const char* letters = "ACN-";
        auto letter = [&] { return letters[rng() % 4]; };
        familytree tree;
        std::string root;
        for (int c = 0; c < ncol; ++c) root += "AC"[rng() % 2];
        std::vector<int> loci(ncol);
        for (int c = 0; c < ncol; ++c) loci[c] = (c * 5) % ncol;  // site ids not in column order
        set_frame(tree, root, loci);
        for (int s = 0; s < ncol; ++s) tree.frame.site_weight[s] = static_cast<int>(rng() % 3);
        auto random_markers = [&](phylonode* node) {
            marker* tail = node->markers;
            for (int site = 0; site < ncol; ++site) {
                if (rng() % 4 != 0) continue;
                char from = letter(), to = letter();
                if (from == to) continue;
                tail->next = tree.new_marker(site, from, to, nullptr);
                tail = tail->next;
            }
        };
        std::vector<phylonode*> nodes{add_node(tree, -1, nullptr, 0)};
        random_markers(nodes[0]);
        const std::size_t size = 3 + rng() % 40;  // small trees let the root win now and then
        while (nodes.size() < size) {
            phylonode* parent = nodes[rng() % nodes.size()];
            int side = parent->lchild == nullptr ? 0 : parent->rchild == nullptr ? 1 : -1;
            if (side < 0) continue;
            nodes.push_back(add_node(tree, -1, parent, side));
            random_markers(nodes.back());
        }
        for (int index = 0; index < 30; ++index) {
            // 'G' is in no marker, so many scores stay near the root's (0, 0) and tie.
            for (int c = 0; c < ncol; ++c) tree.frame.new_seq[c] = rng() % 2 ? 'G' : letter();
            tree.frame.new_seq[ncol] = '\0';
            if (index % 3 == 2) {
                place_checked(tree, index);
            } else {
                expect_same_choice(tree);
            }
            if (HasFatalFailure()) return;
        }
    }
}

// The bundled genomes in the driver's order (reference, samples, root), with the control
// region weighted 0 as in a run.
TEST(PlacementSearch, BundledGenomesChooseAsThePlainSearch) {
    const std::string dir = KELDO_SOURCE_DIR;
    std::vector<std::string> samples = read_fasta_texts(dir + "/examples/global-genbank-45.fasta");
    std::vector<std::string> order = read_fasta_texts(dir + "/examples/rCRS.fasta");
    order.insert(order.end(), samples.begin(), samples.end());
    for (std::string& text : read_fasta_texts(dir + "/examples/RSRS.fasta")) order.push_back(std::move(text));
    ASSERT_EQ(order.size(), 47u);
    familytree tree;
    tree.Is_human_mtdna();
    testing::internal::CaptureStdout();
    tree.add_tree(order[0].c_str(), 0);
    testing::internal::GetCapturedStdout();
    for (int index = 1; index < static_cast<int>(order.size()); ++index) {
        SCOPED_TRACE(index);
        tree.InputNewSequence(order[index].c_str());
        place_checked(tree, index);
        if (HasFatalFailure()) return;
    }
}
