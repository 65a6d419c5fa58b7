#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "tree/familytree.h"
#include "treeio/tree_reader.h"

#include "support/fuzz_corpus.h"
#include "support/hand_tree.h"
#include "support/scratch_dir.h"

using namespace keldo;

namespace {

// Loads a file held in memory, as the fuzz target does.
void load_text(familytree& tree, const std::string& text, const char* name = "mem.txt") {
    // fmemopen needs at least one byte; an empty file is an empty temporary file.
    FILE* file = text.empty() ? std::tmpfile() : fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    ASSERT_NE(file, nullptr);
    try {
        load_tree_from_stream(tree, file, name);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    std::fclose(file);
}

// The topology of a subtree in the file's notation, "(" "," ")" included for an empty left
// child, so that a test can state the expected shape as text.
void write_topology(const phylonode* node, std::string& out) {
    if (node->lchild != nullptr || node->rchild != nullptr) {
        out += '(';
        if (node->lchild != nullptr) write_topology(node->lchild, out);
        if (node->rchild != nullptr) {
            out += ',';
            write_topology(node->rchild, out);
        }
        out += ')';
    }
    out += std::to_string(node->id) + ":" + std::to_string(node->nmut);
    for (const marker* m = node->markers->next; m != nullptr; m = m->next) {
        out += "<" + std::to_string(m->site);
        if (m->from == '-') out += 'i';
        else if (m->to == '-') out += 'd';
        out += std::string(">") + m->from + "/" + m->to;
    }
}

std::string topology_of(const familytree& tree) {
    std::string out;
    write_topology(tree.top.lchild, out);
    return out;
}

// Every parent link matches its child link, and every sequence node is where seq_nodes says.
void expect_consistent(const familytree& tree) {
    std::vector<const phylonode*> pending{tree.top.lchild};
    ASSERT_EQ(tree.top.lchild->parent, nullptr);
    int sequences = 0;
    while (!pending.empty()) {
        const phylonode* n = pending.back();
        pending.pop_back();
        if (n->id >= 0) {
            EXPECT_EQ(tree.node_of(n->id), n) << "sequence " << n->id;
            ++sequences;
        }
        for (const phylonode* child : {n->lchild, n->rchild}) {
            if (child == nullptr) continue;
            EXPECT_EQ(child->parent, n);
            pending.push_back(child);
        }
    }
    EXPECT_EQ(sequences, tree.nseq);
}

void expect_empty(const familytree& tree) {
    EXPECT_EQ(tree.top.lchild, nullptr);
    EXPECT_EQ(tree.nseq, 0);
    EXPECT_EQ(tree.ncol, 0);
    for (const phylonode* node : tree.seq_nodes) ASSERT_EQ(node, nullptr);
    EXPECT_TRUE(tree.sparse_seq_nodes.empty());
}

// The header's node count of a topology: one ':' per node.
std::string node_count(const std::string& topology) {
    return std::to_string(std::count(topology.begin(), topology.end(), ':'));
}

// A file around a topology, in a frame of ncol columns with site ids in column order.
std::string file_with(const std::string& topology, int ncol = 12) {
    std::string letters(ncol, 'A');
    return node_count(topology) + " " + std::to_string(ncol) + " 0\n" + topology + ";\n0 " + std::to_string(ncol) + "\n-1 0\n" +
           letters + "\n>\n" + letters + "\n";
}

}  // namespace

TEST(TreeReader, ExampleFileGivesItsTree) {
    familytree tree;
    load_text(tree, example_tree_file);
    ASSERT_NE(tree.top.lchild, nullptr);
    const phylonode* root = tree.top.lchild;
    EXPECT_EQ(root->id, 3);
    EXPECT_EQ(root->nmut, 0);
    EXPECT_EQ(root->rchild, nullptr);
    const phylonode* inner = root->lchild;
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->id, -1);
    EXPECT_EQ(inner->nmut, 2);
    EXPECT_EQ(inner->lchild->id, 0);
    EXPECT_EQ(inner->rchild->id, 1);
    // The letter after a site id is not needed: 11i is site 11, an insertion by its states.
    EXPECT_EQ(topology_of(tree), "((0:1<3>T/G,1:2<11i>-/T<8d>T/-)-1:2<1>C/T<2>G/A)3:0");
    EXPECT_EQ(tree.nseq, 3);
    EXPECT_EQ(tree.ncol, 12);
    const int loci[] = {0, 1, 2, 3, 4, 11, 5, 6, 7, 8, 9, 10};
    for (int c = 0; c < 12; ++c) {
        EXPECT_EQ(tree.frame.loci_id[c], loci[c]) << c;
        EXPECT_EQ(tree.frame.pos_id[loci[c]], c) << c;
    }
    EXPECT_STREQ(tree.frame.comb_root.get(), "ACGTATCGTTAC");
    EXPECT_STREQ(tree.frame.root_seq.get(), "ACGTA-CGTTAC");
    expect_consistent(tree);
    tree.get_sequence(tree.seq_nodes[1], tree.frame.node_seq.get());
    EXPECT_STREQ(tree.frame.node_seq.get(), "ATATATCGT-AC");
}

// Shapes the writer never produces, and how they read: the split of a one-child sequence
// node below the root, a third child, an empty left child, a tree of one node.
TEST(TreeReader, ShapesReadAsDecided) {
    const struct {
        const char* topology;
        const char* read_as;
        int nseq;
    } cases[] = {
        {"((0:1)5:2<4>A/C,1:0)3:0", "((0:1,5:0)-1:2<4>A/C,1:0)3:0", 4},
        {"(((0:1)5:2)7:1)3:0", "(((0:1,5:0)-1:2,7:0)-1:1)3:0", 4},
        {"(0:1)3:0", "(0:1)3:0", 2},
        {"(0:1,1:1,2:1)3:0", "((0:1,2:1)-1:0,1:1)3:0", 4},
        {"(0:1,1:1,2:1,4:1)3:0", "(((0:1,2:1)-1:0,4:1)-1:0,1:1)3:0", 5},
        {"(,0:1<2>A/G)3:0", "(,0:1<2>A/G)3:0", 2},
        {"((,0:1)-1:0,1:1)3:0", "((,0:1)-1:0,1:1)3:0", 3},
        {"(,0:1,1:1)3:0", "(1:1,0:1)3:0", 3},
        {"0:0", "0:0", 1},
        {"-1:0<3>A/-", "-1:0<3d>A/-", 0},
        {"(0:1,2147483646:1,1641250448:0)2:0", "((0:1,1641250448:0)-1:0,2147483646:1)2:0", 4},
    };
    familytree tree;   // reused: each load releases the tree before
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topology);
        load_text(tree, file_with(c.topology));
        EXPECT_EQ(topology_of(tree), c.read_as);
        EXPECT_EQ(tree.nseq, c.nseq);
        expect_consistent(tree);
    }
}

// Sequence ids far apart cost memory by the ids the file holds, not by their values (a
// damaged id once asked for a table of 13 GB); ids that fill the gap later still land.
TEST(TreeReader, FarApartIdsKeepTheTableSmall) {
    familytree tree;
    load_text(tree, file_with("((0:1,1641250448:1)-1:0,(1:1,3:1)-1:0)2:0"));
    EXPECT_LT(tree.seq_nodes.size(), 10'000U);
    ASSERT_NE(tree.node_of(1641250448), nullptr);
    EXPECT_EQ(tree.node_of(1641250448)->id, 1641250448);
    EXPECT_EQ(tree.node_of(1641250447), nullptr);
    expect_consistent(tree);

    familytree grown;
    grown.set_node_of(5000, tree.node_of(0));
    for (int i = 0; i <= 5000; ++i) grown.set_node_of(i, tree.node_of(i % 2));
    EXPECT_TRUE(grown.sparse_seq_nodes.empty());
    EXPECT_EQ(grown.node_of(5000), tree.node_of(0));
    EXPECT_EQ(grown.node_of(4999), tree.node_of(1));
}

// Long lines are read in pieces of 255 characters: a topology of several thousand
// characters with numbers cut by a piece's end, and sequence lines of 20000 letters.
TEST(TreeReader, LongLinesAcrossPieces) {
    const int ncol = 20000;
    std::string comb_root, root_seq;
    for (int c = 0; c < ncol; ++c) {
        comb_root += "ACGT"[c % 4];
        root_seq += "TGCA"[c % 4];
    }
    bool number_cut = false;
    familytree tree;
    for (int shift = 0; shift < 9; ++shift) {
        // A caterpillar of 60 sequences with five-digit sites; the first count shifts the cuts.
        std::string topology = "0:1" + std::string(shift, '0');
        for (int id = 1; id < 60; ++id) {
            std::string leaf = std::to_string(id) + ":" + std::to_string(id % 7) + "<" + std::to_string(10000 + 97 * id) +
                               ">A/G<" + std::to_string(10001 + 97 * id) + "i>-/T";
            topology = "(" + topology + "," + leaf + ")-1:" + std::to_string(id);
        }
        topology = "(" + topology + ")1999:0";
        number_cut |= std::isdigit(topology[254]) && std::isdigit(topology[255]);
        std::string text = node_count(topology) + " " + std::to_string(ncol) + " 0\n" + topology + ";\n0 " + std::to_string(ncol) +
                           "\n-1 0\n" + comb_root + "\n>\n" + root_seq + "\n";
        load_text(tree, text);
        EXPECT_EQ(topology_of(tree), topology) << "shift " << shift;
        EXPECT_EQ(tree.nseq, 61);
        EXPECT_EQ(std::string(tree.frame.comb_root.get()), comb_root);
        EXPECT_EQ(std::string(tree.frame.root_seq.get()), root_seq);
        expect_consistent(tree);
    }
    EXPECT_TRUE(number_cut) << "no shift put a number across the first piece's end";
}

// Layouts that differ from the writer's but say the same: Windows line ends, sequences
// spread over several lines.
TEST(TreeReader, EquivalentLayouts) {
    std::string crlf;
    for (const char* p = example_tree_file; *p != '\0'; ++p) {
        if (*p == '\n') crlf += '\r';
        crlf += *p;
    }
    const std::string split_lines =
        "4 12 1\n((0:1<3>T/G,1:2<11i>-/T<8d>T/-)-1:2<1>C/T<2>G/A)3:0;\n0 5\n11 1\n5 6\n-1 0\n"
        "ACGTAT\nCGTTAC\n>\nACG\nTA-CGTTAC\n";
    familytree tree;
    for (const std::string& text : {crlf, split_lines}) {
        load_text(tree, text);
        EXPECT_EQ(topology_of(tree), "((0:1<3>T/G,1:2<11i>-/T<8d>T/-)-1:2<1>C/T<2>G/A)3:0");
        EXPECT_STREQ(tree.frame.comb_root.get(), "ACGTATCGTTAC");
        EXPECT_STREQ(tree.frame.root_seq.get(), "ACGTA-CGTTAC");
    }
}

// Every malformed file gives one KeldoError naming the file and the fault, and leaves the
// tree empty and usable.
TEST(TreeReader, MalformedFilesAreRejected) {
    const std::string ex = example_tree_file;
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string text = ex;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string deep(5000, '(');  // nesting the header allows reads on to the real fault
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"", "ends inside the header"},
        // A frame size the file does not back costs no memory: the error comes from the data.
        {replace("4 12 1", "4 2000000000 1"), "cover 12 of the frame's 2000000000 columns"},
        {"4 2000000000 1" + replace("0 5\n11 1\n5 6\n", "0 2000000000\n").substr(6),
         "combined root has 12 letters, the frame 2000000000"},
        {replace("4 12 1", "4 twelve 1"), "header is not a number"},
        {replace("4 12 1", "4 12"), "header is not a number"},
        {replace("4 12 1", "4 2147483647 1"), "frame size 2147483647 is outside 0..2147483646"},
        {replace("4 12 1", "4 -1 1"), "frame size -1"},
        {ex.substr(0, ex.find(';')), "ends before the ';'"},
        {replace("((0:1", "(((0:1"), "1 '(' not closed"},
        {replace(")3:0", ")3:0)"), "')' without its '('"},
        {replace("1:2<11i>", "0:2<11i>"), "sequence id 0 is used twice"},
        {replace("3:0;", "2147483647:0;"), "sequence id 2147483647 is outside -1..2147483646"},
        {replace("(0:1", "(-2:1"), "sequence id -2"},
        {replace("(0:1", "(x:1"), "node label \"x\" is not a number"},
        {replace("3:0;", "3;"), "unexpected ';' after the node label"},
        {replace(")3:0;", ");"), "not followed by the node's label"},
        {replace("3:0;", "3:zero;"), "mutation count \"zero\""},
        {"10000 12 0\n" + deep, "ends before the ';'"},
        // Nesting or nodes beyond what the header declares are refused before they cost memory.
        {"0 12 0\n" + deep, "holds more than the 2 nodes its header's node count allows"},
        {replace("4 12 1", "0 12 1"), "holds more than the 2 nodes"},
        {replace("4 12 1", "-7 12 1"), "holds more than the 2 nodes"},
        // States and sequence letters: the letters A-Z and '-', as the FASTA reader lets in.
        {replace("<3>T/G", "<3>T/1"), "child state is '1': a state is one of the letters A-Z or '-'"},
        {replace("<3>T/G", "<3>\"/G"), "parent state is '\"'"},
        {replace("<3>T/G", "<3>*/G"), "parent state is '*'"},
        {replace("<3>T/G", "<3>t/G"), "parent state is 't'"},
        {replace("<3>T/G", "<3>T/\xff"), "child state is '\\xff'"},
        {replace("ACGTATCGTTAC\n", "ACGTAT*GTTAC\n"), "combined root holds '*': a tree holds only the letters A-Z and '-'"},
        {replace("ACGTA-CGTTAC\n", "ACGTA-CGTTa\xff\n"), "root sequence holds 'a'"},
        {replace("(0:1", "(" + std::string(300, '1') + ":1"), "longer than 255 characters"},
        {replace("<3>T/G", "<12>T/G"), "site 12 is outside the frame of 12 columns"},
        {replace("<3>T/G", "<3x>T/G"), "site \"3x\" is not a site id"},
        {replace("<3>T/G", "<3>T/,"), "child state is missing"},
        {replace("<3>T/G", "<3>T,"), "unexpected ','"},
        {replace("<3>T/G", "<3>TT/G"), "parent state is not one letter"},
        {replace("<3>T/G", "<3>/G"), "parent state is missing"},
        {replace("(0:1", "()0:1"), "node is missing before ')'"},
        {replace("1:2<11i>-/T<8d>T/-)", "1:2<11i>-/T<8d>T/-,)"), "node is missing before ')'"},
        {"0 12 0\n0:1,1:1;", "',' outside any parentheses"},
        {replace("3:0;", "3:0;x"), "after the topology's ';'"},
        {replace("3:0;", std::string("3:0\0;", 5)), "zero byte"},
        {replace("11 1\n5 6\n", "11 1\n5 six\n"), "site run is not a number"},
        {ex.substr(0, ex.find("-1 0")), "ends before the line \"-1 0\""},
        {replace("5 6\n", "5 8\n"), "lies outside the frame"},
        {replace("5 6\n", "4 6\n"), "site id 4 is given to two columns"},
        {replace("0 5\n11 1\n5 6\n", "0 12\n0 1\n"), "cover more than the frame's 12 columns"},
        {replace("5 6\n", "5 5\n"), "cover 11 of the frame's 12 columns"},
        {replace("5 6\n", "5 0\n"), "site run 5 0"},
        {replace("-1 0\n", "-1 0 7\n"), "after \"-1 0\""},
        {replace("ACGTATCGTTAC\n", "ACGTATCGTTA\n"), "combined root has 11 letters, the frame 12"},
        {replace("ACGTATCGTTAC\n", "ACGTATCGTTACG\n"), "combined root is longer than the frame"},
        {replace("ACGTATCGTTAC\n", "ACGTAT CGTTA\n"), "combined root holds a space"},
        {ex.substr(0, ex.find(">\n")), "ends before the '>' line"},
        {ex.substr(0, ex.size() - 3) + "\n", "root sequence has 10 letters"},
    };
    familytree tree;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        load_text(tree, example_tree_file);
        try {
                load_text(tree, c.text, "bad.txt");
            ADD_FAILURE() << "accepted";
        } catch (const KeldoError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("\"bad.txt\""), std::string::npos) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
        expect_empty(tree);
        load_text(tree, example_tree_file);
        EXPECT_EQ(tree.nseq, 3);
    }
}

TEST(TreeReader, LoadsFromPathAndReportsAMissingFile) {
    ScratchDir dir;
    const std::filesystem::path path = dir / "example.txt";
    std::ofstream(path) << example_tree_file;
    familytree tree;
    load_tree(tree, path.c_str());
    EXPECT_EQ(tree.nseq, 3);
    std::filesystem::remove(path);
    try {
        load_tree(tree, path.c_str());
        ADD_FAILURE() << "a missing file was accepted";
    } catch (const KeldoError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot open tree file"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
    expect_empty(tree);
}

// The inputs the fuzzer kept: each one either loads or is rejected with a KeldoError.
TEST(TreeReader, FuzzCorpusLoadsOrIsRejected) {
    familytree tree;
    const std::vector<CorpusFile> corpus = fuzz_corpus("tree_reader");
    for (const CorpusFile& file : corpus) {
        SCOPED_TRACE(file.name);
        try {
            load_text(tree, file.bytes);
            expect_consistent(tree);
        } catch (const KeldoError&) {
            expect_empty(tree);
        }
    }
    EXPECT_FALSE(corpus.empty());
}
