#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/fasta_records.h"
#include "support/example_files.h"
#include "support/hand_tree.h"
#include "support/keldo_run.h"
#include "support/scratch_dir.h"
#include "treeio/tree_reader.h"
#include "treeio/tree_writer.h"

using namespace keldo;

namespace {


std::vector<std::string> read_lines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

struct TreeMarker {
    int site;
    char from;
    char to;
};

struct TreeNode {
    int id = -1;
    int nmut = 0;
    TreeNode* parent = nullptr;
    std::vector<TreeMarker> markers;
    std::vector<std::unique_ptr<TreeNode>> children;
};

// Reads the topology line "(left,right)id:nmut<site>a/b<site i>-/b..." back into nodes.
class TopologyParser {
public:
    explicit TopologyParser(const std::string& text) : text_(text) {}

    std::unique_ptr<TreeNode> parse() {
        auto root = node(nullptr);
        expect(';');
        return root;
    }

private:
    std::unique_ptr<TreeNode> node(TreeNode* parent) {
        auto n = std::make_unique<TreeNode>();
        n->parent = parent;
        if (peek() == '(') {
            ++at_;
            if (peek() != ',' && peek() != ')') n->children.push_back(node(n.get()));
            if (peek() == ',') {
                ++at_;
                n->children.push_back(node(n.get()));
            }
            expect(')');
        }
        n->id = number();
        expect(':');
        n->nmut = number();
        while (peek() == '<') {
            ++at_;
            TreeMarker m{number(), 0, 0};
            if (peek() == 'i' || peek() == 'd') ++at_;
            expect('>');
            m.from = text_.at(at_++);
            expect('/');
            m.to = text_.at(at_++);
            n->markers.push_back(m);
        }
        return n;
    }
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void expect(char c) {
        if (peek() != c) throw std::runtime_error(std::string("expected ") + c + " at " + std::to_string(at_));
        ++at_;
    }
    int number() {
        size_t used = 0;
        int value = std::stoi(text_.substr(at_, 12), &used);
        at_ += used;
        return value;
    }

    const std::string& text_;
    size_t at_ = 0;
};

}  // namespace

// Runs the program on the bundled example and checks the output files against each other
// and against the input: no golden file, only what must hold for any correct run.
TEST(EndToEnd, BundledExampleOutputsAreConsistent) {
    ScratchDir dir;
    const keldo_run::KeldoRun run = keldo_run::run_keldo(dir, example_files::run_args());
    ASSERT_EQ(run.status, 0) << run.err;

    std::vector<FastaRecord> input = read_fasta_file(example_files::genomes);
    input.push_back(read_fasta_file(example_files::reference).at(0));
    input.push_back(read_fasta_file(example_files::root).at(0));
    const int n = static_cast<int>(input.size());
    const std::string count_line = std::to_string(n) + " sequences read.\n";
    EXPECT_NE(run.out.find("\n" + count_line), std::string::npos);

    // The alignment: n records named by index, one frame length, each the input with gaps.
    std::vector<FastaRecord> aligned = read_fasta_file(dir / "KELDO_Alignment.txt");
    ASSERT_EQ(static_cast<int>(aligned.size()), n);
    const size_t ncol = aligned[0].text.size();
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(aligned[i].name, ">" + std::to_string(i));
        EXPECT_EQ(aligned[i].text.size(), ncol) << i;
        EXPECT_EQ(without_gaps(aligned[i].text), input[i].text) << i;
    }

    // The tree file: header, topology, site runs, combined root, ">", root sequence.
    std::vector<std::string> tree_lines = read_lines(dir / "KELDO_tree.txt");
    ASSERT_GE(tree_lines.size(), 6u);
    int nodes = 0, header_ncol = 0, root_gaps = 0;
    std::istringstream(tree_lines[0]) >> nodes >> header_ncol >> root_gaps;
    EXPECT_EQ(nodes, 2 * n - 2);
    EXPECT_EQ(static_cast<size_t>(header_ncol), ncol);
    const std::string root_seq = tree_lines.back();
    EXPECT_EQ(tree_lines[tree_lines.size() - 2], ">");
    EXPECT_EQ(root_seq, aligned[n - 1].text);
    EXPECT_EQ(static_cast<int>(std::count(root_seq.begin(), root_seq.end(), '-')), root_gaps);

    std::vector<int> pos_id(ncol, -1);
    size_t column = 0;
    size_t line = 2;
    for (;; ++line) {
        ASSERT_LT(line, tree_lines.size());
        int start = 0, length = 0;
        std::istringstream(tree_lines[line]) >> start >> length;
        if (start == -1 && length == 0) break;
        for (int k = 0; k < length; ++k, ++column) {
            ASSERT_LT(column, ncol);
            ASSERT_LT(static_cast<size_t>(start + k), ncol);
            pos_id[start + k] = static_cast<int>(column);
        }
    }
    EXPECT_EQ(column, ncol);
    EXPECT_EQ(tree_lines[line + 1].size(), ncol);  // the combined root

    // Following the markers from the root reproduces every sequence node's record, and each
    // marker's `from` is the parent's state.
    std::unique_ptr<TreeNode> root = TopologyParser(tree_lines[1]).parse();
    EXPECT_EQ(root->id, n - 1);
    int visited = 0;
    std::vector<int> seen(n, 0);
    std::vector<std::pair<const TreeNode*, std::string>> pending{{root.get(), root_seq}};
    while (!pending.empty()) {
        auto [node, text] = pending.back();
        pending.pop_back();
        ++visited;
        for (const TreeMarker& m : node->markers) {
            ASSERT_GE(m.site, 0);
            ASSERT_LT(static_cast<size_t>(m.site), ncol);
            char& cell = text[pos_id[m.site]];
            EXPECT_EQ(cell, m.from) << "node " << node->id << " site " << m.site;
            cell = m.to;
        }
        if (node->id >= 0) {
            ASSERT_LT(node->id, n);
            ++seen[node->id];
            EXPECT_EQ(text, aligned[node->id].text) << "node " << node->id;
        }
        for (const auto& child : node->children) pending.push_back({child.get(), text});
    }
    EXPECT_EQ(visited, 2 * n - 2);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), n);

    // The loci table: digit rows for slots 0 to n-1 (two for 47 slots), a separator, one row
    // per column whose label is the reference position: the reference letters up to it.
    std::vector<std::string> loci = read_lines(dir / "KELDO_loci.txt");
    ASSERT_EQ(loci.size(), ncol + 3);
    const std::string& reference = aligned[n - 2].text;
    int letters = 0;
    int previous_label = 0;
    for (size_t p = 0; p < ncol; ++p) {
        const std::string& row = loci[p + 3];
        if (reference[p] != '-') ++letters;
        ASSERT_EQ(row.size(), 7 + 2 * static_cast<size_t>(n)) << p;
        int label = std::stoi(row.substr(0, 6));
        EXPECT_EQ(label, letters) << p;
        EXPECT_GE(label, previous_label) << p;
        previous_label = label;
        for (int i = 0; i < n; ++i) ASSERT_EQ(row[7 + 2 * i], aligned[i].text[p]) << p << " " << i;
    }

    // The tree file reads back into a tree that writes the same bytes.
    {
        familytree reread;
        load_tree(reread, (dir / "KELDO_tree.txt").c_str());
        save_tree(reread, (dir / "again.txt").c_str());
        EXPECT_EQ(read_whole_file(dir / "again.txt"), read_whole_file(dir / "KELDO_tree.txt"));
    }

    // The dendrogram is drawn down to the root's own label.
    std::string dendrogram = read_whole_file(dir / "KELDO_dendrogram.txt");
    EXPECT_EQ(dendrogram.substr(dendrogram.size() - 7), " -" + std::to_string(n - 1) + "\n|\n");
}
