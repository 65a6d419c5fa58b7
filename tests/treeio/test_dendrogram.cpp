#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/error.h"
#include "support/hand_tree.h"
#include "support/scratch_dir.h"
#include "treeio/dendrogram.h"

using namespace keldo;

namespace {

// Captures what a drawing function writes to a FILE*.
template <typename Write>
std::string capture(Write write) {
    char* data = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&data, &size);
    write(file);
    std::fclose(file);
    std::string text(data, size);
    std::free(data);
    return text;
}

// Reference positions equal to column + 1, no insertion offsets.
void plain_coordinates(familytree& tree) {
    for (int c = 0; c < tree.ncol; ++c) {
        tree.frame.crs_pos[c] = c + 1;
        tree.frame.crs_ins[c] = 0;
    }
}

}  // namespace

TEST(Dendrogram, DrawsTheTreeLeavesFirstWithBarsAndCollapsedInnerNodes) {
    familytree tree;
    set_frame(tree, std::string(600, 'A'));
    plain_coordinates(tree);
    phylonode* root = add_node(tree, 5, nullptr, 0);
    phylonode* upper = add_node(tree, -1, root, 0, {{511, 'G', 'A'}});
    add_node(tree, 0, upper, 0, {{100, 'A', 'G'}});
    phylonode* lower = add_node(tree, -1, upper, 1, {{309, 'A', 'G'}});
    add_node(tree, 1, lower, 0, {{203, 'C', 'T'}});
    // A mutation-free inner node between `lower` and leaf 2 is not drawn.
    phylonode* hidden = add_node(tree, -1, lower, 1);
    add_node(tree, 2, hidden, 0, {{205, 'T', 'C'}});

    ScratchDir dir;
    const auto path = dir / "KELDO_dendrogram.txt";
    const char* expected =
        "         --0 (1 mutations): 101 AG, \n"
        "        |\n"
        "        |    --1 (1 mutations): 204 CT, \n"
        "        |   |\n"
        "        |    --2 (1 mutations): 206 TC, \n"
        "        |   |\n"
        "         --- (1 mutations): 310 AG, \n"
        "        |\n"
        "     --- (1 mutations): 512 GA, \n"
        "    |\n"
        " --5\n"
        "|\n";
    tree.count_all_nodes();
    print_tree_to_file(tree, path.c_str());
    EXPECT_EQ(read_whole_file(path), expected);
}

TEST(Dendrogram, LabelsOfSequenceIds) {
    const std::pair<int, const char*> cases[] = {
        {-1, " ---"}, {0, " --0"}, {7, " --7"}, {42, " -42"}, {123, " 123"}, {1234, "1234"}, {12345, "12345"}};
    for (const auto& [id, label] : cases) {
        familytree tree;
        set_frame(tree, "A");
        plain_coordinates(tree);
        phylonode* root = add_node(tree, 0, nullptr, 0);
        phylonode* node = add_node(tree, -1, root, 0, {{0, 'A', 'C'}}, 1);
        node->id = id;
        std::string text = capture([&](FILE* f) { print_tree_from_node(tree, f, node, 0); });
        EXPECT_EQ(text, std::string(label) + " (1 mutations): 1 AC, \n|\n") << id;
    }
}

TEST(Dendrogram, MutationListItems) {
    // Reference AC--GTA-CGTA...: columns 2 and 3 are 2.1 and 2.2, column 7 is 5.1.
    const std::string reference = "AC--GTA-CGTACGTACGTACGTA";
    struct Case {
        const char* what;
        std::vector<MarkerDef> columns;
        const char* text;
    };
    const Case cases[] = {
        {"substitutions show no .0", {{0, 'A', 'G'}, {4, 'G', 'N'}}, "1 AG, 3 GN, "},
        {"adjacent insertions", {{2, '-', 'A'}, {3, '-', 'C'}}, "2.1-2.2 2 bp insertion, "},
        {"separate insertions", {{2, '-', 'A'}, {7, '-', 'C'}}, "2.1-2.1 1 bp insertion, 5.1-5.1 1 bp insertion, "},
        {"insertion then deletion", {{3, '-', 'A'}, {4, 'G', '-'}}, "2.2-2.2 1 bp insertion, 3-3 1 bp deletion, "},
        {"deletion then insertion", {{6, 'A', '-'}, {7, '-', 'T'}}, "5-5 1 bp deletion, 5.1-5.1 1 bp insertion, "},
        {"substitution between deletions",
         {{10, 'T', '-'}, {11, 'A', 'G'}, {12, 'C', '-'}},
         "8-8 1 bp deletion, 9 AG, 10-10 1 bp deletion, "},
        {"deletion run across an insertion column", {{6, 'A', '-'}, {7, 'A', '-'}, {8, 'C', '-'}}, "5-6 3 bp deletion, "},
        {"runs split by a skipped column", {{10, 'T', '-'}, {11, 'A', '-'}, {13, 'G', '-'}}, "8-9 2 bp deletion, 11-11 1 bp deletion, "},
        {"run then substitution", {{14, 'T', '-'}, {15, 'A', '-'}, {16, 'C', 'T'}}, "12-13 2 bp deletion, 14 CT, "},
    };
    for (const Case& c : cases) {
        familytree tree;
        std::vector<int> loci(reference.size());
        for (size_t col = 0; col < loci.size(); ++col) loci[col] = (col + 7) % loci.size();
        set_frame(tree, reference, loci);
        phylonode* root = add_node(tree, 0, nullptr, 0);
        tree.SetCRS(0);
        phylonode* node = add_node(tree, -1, root, 0);
        marker* tail = node->markers;
        for (const MarkerDef& m : c.columns) tail = tail->next = tree.new_marker(tree.frame.loci_id[m.site], m.from, m.to, nullptr);
        EXPECT_EQ(capture([&](FILE* f) { print_one_node(tree, f, node); }), c.text) << c.what;
    }
}

TEST(Dendrogram, DeepTreesNeedNeitherFixedFlagsNorADeepCallStack) {
    familytree tree;
    set_frame(tree, "A");
    plain_coordinates(tree);
    // 1,000 drawn levels: more than any fixed table of flags would hold.
    phylonode* node = add_node(tree, 0, nullptr, 0);
    const int drawn = 1000;
    for (int i = 0; i < drawn; ++i) node = add_node(tree, -1, node, 0, {{0, i % 2 ? 'C' : 'A', i % 2 ? 'A' : 'C'}});
    // Below them 200,000 mutation-free inner nodes, which are walked but not drawn.
    for (int i = 0; i < 200000; ++i) node = add_node(tree, -1, node, i % 2);
    add_node(tree, 1, node, 0);

    ScratchDir dir;
    const auto path = dir / "deep.txt";
    tree.count_all_nodes();
    print_tree_to_file(tree, path.c_str());
    std::string text = read_whole_file(path);
    std::string first_line = text.substr(0, text.find('\n'));
    EXPECT_EQ(first_line, std::string(4 * (drawn + 1), ' ') + " --1");
    EXPECT_EQ(text.substr(text.size() - 7), " --0\n|\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 * (drawn + 2));
}

TEST(Dendrogram, UnwritableFileIsAnErrorNamingIt) {
    familytree tree;
    set_frame(tree, "A");
    add_node(tree, 0, nullptr, 0);
    ScratchDir dir;
    const auto path = dir / "missing" / "KELDO_dendrogram.txt";
    try {
        print_tree_to_file(tree, path.c_str());
        FAIL() << "no error";
    } catch (const KeldoError& e) {
        EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
}
